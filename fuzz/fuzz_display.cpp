// Braille_TransForwardReadDisplay on arbitrary bytes, split into several calls (the passages
// that markers open carry over from one call to the next), into output of any length.
//
// Input: grade, pieces, three split points, output size (3 bytes), then the braille code.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "brailleWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned grade = in.Pick(3);
    const unsigned pieces = 1 + in.Pick(4);
    uint8_t split[3];
    for (uint8_t& s : split) s = in.Byte();
    const SizeChoice outSize = in.Size();
    const uint8_t* code = in.Rest();
    const size_t codeSize = in.RestSize();

    // Each input starts from a freshly opened front end: no passage open.
    Braille_Open();
    m_pTransMain.SetDisplayGradeofBrl(grade);

    std::vector<size_t> cuts = {0, codeSize};
    for (unsigned k = 0; k + 1 < pieces; ++k) cuts.push_back(split[k] * codeSize / 256);
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const size_t from = cuts[k];
        const size_t count = cuts[k + 1] - from;
        if (k > 0 && count == 0) continue;
        Block piece(code + from, count, true);
        const size_t len = std::strlen(piece.chars());
        const int n = outSize.Of(16 * len + 16);
        Block out(n, kUntouched);
        const int ret = Braille_TransForwardReadDisplay(piece.data(), out.data(), n);
        FUZZ_CHECK(ret >= 0 && ret <= std::max(n, 0));
        if (n <= 0 || len == 0) FUZZ_CHECK(ret == 0);
        FUZZ_CHECK(out.AllFrom(static_cast<size_t>(ret), kUntouched));
        FUZZ_CHECK(std::memcmp(piece.data(), code + from, count) == 0);
    }
    return 0;
}
