// encode_UTF8 (KS C 5601 text to UTF-8) on arbitrary bytes, the size passed always that of the
// block given (smaller than the input, equal, 0 or negative); is_UTF8 and UTF8toKSC5601 on the
// same bytes.
//
// Input: size (3 bytes), then the text.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "utf8Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const SizeChoice inSize = in.Size();
    const size_t payload = in.RestSize();
    int n = inSize.Of(payload);
    if (n > static_cast<int>(payload)) n = static_cast<int>(payload);
    Block text(in.Rest(), n > 0 ? static_cast<size_t>(n) : 0, false);

    unsigned char* out = nullptr;
    int outLen = -1;
    const int ret = encode_UTF8(text.data(), n, &out, &outLen);
    FUZZ_CHECK(ret == 0 || ret == -1);
    FUZZ_CHECK(out != nullptr);  // out of memory aside
    if (n <= 0) FUZZ_CHECK(ret == 0 && outLen == 0);
    if (ret == -1) FUZZ_CHECK(outLen == 1 && out[0] == 0);
    if (ret == 0) {
        FUZZ_CHECK(outLen >= 0 && out[outLen] == 0);
        // Two bytes of text give at most three of UTF-8, a lead byte at the end three.
        FUZZ_CHECK(outLen <= 2 * (n > 0 ? n : 0) + 1);
        FUZZ_CHECK(is_UTF8(out) == 1);
    }
    std::free(out);
    FUZZ_CHECK(encode_UTF8(text.data(), n, nullptr, &outLen) == -1);

    Block z(in.Rest(), payload, true);
    const int utf8 = is_UTF8(z.data());
    FUZZ_CHECK(utf8 == 0 || utf8 == 1);
    FUZZ_CHECK(UTF8toKSC5601(z.chars()) == nullptr);
    FUZZ_CHECK(std::memcmp(z.data(), in.Rest(), payload) == 0);
    return 0;
}
