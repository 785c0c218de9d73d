/*
 * Collects text up to a limit and goes on searching what it drops for the markers. Append fills
 * the kept part first, then carries a short window from call to call, and Text adds the markers
 * seen in that search.
 */
#include "RecoveryPlatform.h"

#include <algorithm>
#include <utility>

namespace recover {

CBoundedOutput::CBoundedOutput(std::vector<std::wstring> markers, std::size_t limit)
    : m_markers(std::move(markers)), m_found(m_markers.size(), false), m_limit(limit) {
    std::size_t longest = 0;
    for (const std::wstring& marker : m_markers) longest = std::max(longest, marker.size());
    // A split marker leaves at most its length less one before the cut: for "Android", 7 - 1 = 6.
    m_overlap = longest > 0 ? longest - 1 : 0;
}

void CBoundedOutput::Append(const wchar_t* text, std::size_t length) {
    if (text == nullptr || length == 0) return;
    // m_kept never grows past m_limit, so the subtraction cannot wrap.
    std::size_t keep = std::min(length, m_limit - m_kept.size());
    if (keep > 0) m_kept.append(text, keep);
    if (keep == length) return;

    // Past the bound: search the dropped text, together with the characters before it, so
    // that a marker split between two appends is found too.
    if (m_dropped == 0) {
        // At the first drop the window is the kept tail, which catches a marker straddling the
        // limit.
        m_window = m_kept.substr(m_kept.size() - std::min(m_kept.size(), m_overlap));
    }
    std::wstring searched = m_window;
    searched.append(text + keep, length - keep);
    m_dropped += length - keep;
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        if (!m_found[i] && !m_markers[i].empty() &&
            searched.find(m_markers[i]) != std::wstring::npos) {
            m_found[i] = true;
        }
    }
    m_window = searched.substr(searched.size() - std::min(searched.size(), m_overlap));
}

std::wstring CBoundedOutput::Text() const {
    if (m_dropped == 0) return m_kept;
    std::wstring text = m_kept;
    text += L"\n[" + std::to_wstring(m_dropped) + L" more characters not kept]";
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        if (m_found[i]) text += L"\n" + m_markers[i];
    }
    return text;
}

}  // namespace recover
