#include "Brf.h"

namespace {

// The braille of a page number: the number sign, then the digits as the letters A-J.
std::string NumberCells(int number) {
    const std::string digits = std::to_string(number);
    std::string cells = "#";
    for (char d : digits) cells += d == '0' ? 'J' : static_cast<char>('A' + (d - '1'));
    return cells;
}

}  // namespace

std::string BrfCells(const std::string& display) {
    std::string out;
    out.reserve(display.size());
    for (unsigned char b : display) {
        if (b >= 0x60 && b <= 0x7E)
            out += static_cast<char>(b - 0x20);
        else if (b >= 0x20 && b <= 0x5F)
            out += static_cast<char>(b);
        else
            out += ' ';
    }
    return out;
}

bool IsBrf(const std::string& text) {
    for (unsigned char b : text) {
        if (!((b >= 0x20 && b <= 0x5F) || b == '\r' || b == '\n' || b == '\f')) return false;
    }
    return true;
}

BrfPager::BrfPager(std::ostream& out, int cells, int lines, PageNumbers numbers)
    : m_out(out),
      m_cells(static_cast<size_t>(cells > 0 ? cells : 1)),
      m_lines(lines > 0 ? lines : 1),
      m_numbers(numbers) {}

void BrfPager::Line(const std::string& cells) {
    size_t end = cells.size();
    while (end > 0 && cells[end - 1] == ' ') --end;
    size_t from = 0;
    do {
        const size_t n = end - from < m_cells ? end - from : m_cells;
        Put(cells.substr(from, n));
        from += n;
    } while (from < end);
}

void BrfPager::Put(const std::string& line) {
    if (m_onPage == 0) {
        ++m_page;
        if (m_numbers == PageNumbers::kTop) NumberLine();
    }
    m_out << line << "\r\n";
    ++m_onPage;
    const int textLines = m_numbers == PageNumbers::kNone ? m_lines : m_lines - 1;
    if (m_onPage - (m_numbers == PageNumbers::kTop ? 1 : 0) >= textLines) EndPage();
}

void BrfPager::NumberLine() {
    const std::string number = NumberCells(m_page);
    const size_t pad = number.size() < m_cells ? m_cells - number.size() : 0;
    m_out << std::string(pad, ' ') << number << "\r\n";
    ++m_onPage;
}

void BrfPager::EndPage() {
    if (m_numbers == PageNumbers::kBottom) {
        while (m_onPage < m_lines - 1) {
            m_out << "\r\n";
            ++m_onPage;
        }
        NumberLine();
    }
    m_out << '\f';
    m_onPage = 0;
}

void BrfPager::Finish() {
    if (m_onPage > 0) EndPage();
}
