// decode_UTF8 (UTF-8 to KS C 5601 text) on arbitrary bytes, each size passed that of the block
// given: input smaller than the bytes, equal, 0 or negative; output large enough, smaller, 0,
// negative or larger. What it writes converts back with encode_UTF8.
//
// Input: input size (3 bytes), output size (3 bytes), then the UTF-8.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "utf8Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const SizeChoice inSize = in.Size();
    const SizeChoice outSize = in.Size();
    const size_t payload = in.RestSize();
    int n = inSize.Of(payload);
    if (n > static_cast<int>(payload)) n = static_cast<int>(payload);
    Block text(in.Rest(), n > 0 ? static_cast<size_t>(n) : 0, false);
    const size_t len = strnlen(reinterpret_cast<const char*>(text.data()), text.size());
    // A zero byte is copied and counted.
    const size_t counted = len < text.size() ? len + 1 : len;

    // Every input byte gives at most one byte of text, and the closing zero follows.
    const int m = outSize.Of(counted + 1);
    Block out(m, kUntouched);
    const int ret = decode_UTF8(text.data(), n, out.chars(), m);
    if (m <= 0) {
        FUZZ_CHECK(ret == -1);
        return 0;
    }
    if (m >= static_cast<int>(counted) + 1) FUZZ_CHECK(ret >= 0);
    if (n <= 0) FUZZ_CHECK(ret == 0);
    FUZZ_CHECK(ret >= -1 && ret < m);
    if (ret >= 0) {
        FUZZ_CHECK(static_cast<size_t>(ret) <= counted);
        FUZZ_CHECK(out.AllFrom(static_cast<size_t>(ret), 0));
        // The text holds only codes that convert back.
        unsigned char* back = nullptr;
        int backLen = 0;
        FUZZ_CHECK(encode_UTF8(out.data(), ret, &back, &backLen) == 0);
        std::free(back);
    } else {
        // Output stopped at the end of the block: nothing written past it.
        FUZZ_CHECK(out.size() == static_cast<size_t>(m));
    }
    return 0;
}
