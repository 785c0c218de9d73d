// Braille-ready files (BRF) for embossers: lines of a fixed number of cells in upper-case braille
// ASCII, each ended by CR LF, and pages of a fixed number of lines, each ended by a form feed.
#ifndef BRAILLE_TOOLS_CLI_BRF_H
#define BRAILLE_TOOLS_CLI_BRF_H

#include <ostream>
#include <string>

// Where page numbers go: none, at the right end of a page's first or last line.
enum class PageNumbers { kNone, kTop, kBottom };

// Display text (braille ASCII in either case, as the library writes it) as BRF characters: each
// cell in its upper-case form 0x20-0x5F; the separator 0x7F, which six dots cannot show, and
// control bytes as blanks.
std::string BrfCells(const std::string& display);

// Whether text holds only what a BRF file may: the characters 0x20-0x5F, CR, LF and FF.
bool IsBrf(const std::string& text);

// Lays lines out as pages. A page number, when asked for, takes a line of its own (the first or
// the last of the page), the number sign and the number's digits at its right end; a last page
// with its number at the bottom is filled with empty lines up to it.
class BrfPager {
public:
    BrfPager(std::ostream& out, int cells, int lines, PageNumbers numbers);

    // One line of BRF characters. Trailing blanks are dropped; a line wider than the page is
    // continued on the next line.
    void Line(const std::string& cells);
    // Ends the last page, if it has begun.
    void Finish();

private:
    void Put(const std::string& line);
    void NumberLine();
    void EndPage();

    std::ostream& m_out;
    size_t m_cells;
    int m_lines;
    PageNumbers m_numbers;
    int m_page = 0;    // pages begun
    int m_onPage = 0;  // lines written on the current page
};

#endif
