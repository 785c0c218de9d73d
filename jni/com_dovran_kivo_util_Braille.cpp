#include "com_dovran_kivo_util_Braille.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "BrailleTransMain.h"
#include "StringUtils.h"
#include "brailleWrapper.h"
#include "libbraille.h"

JNIEnv* env_global = nullptr;

namespace {

// Revision reported by getRevision.
constexpr int MAJOR_VERSION = 1;
constexpr int MINOR_VERSION = 0;
constexpr int PATCH_VERSION = 3;

// The elements of a byte array for the length of a call. get() is null when the array is null
// or the VM cannot supply its elements; the elements are released with mode 0 (copied back) by
// release() or at the end of the scope.
class ByteElements {
public:
    ByteElements(JNIEnv* env, jbyteArray array) : m_env(env), m_array(array) {
        if (array == nullptr) return;
        m_length = env->GetArrayLength(array);
        m_bytes = env->GetByteArrayElements(array, nullptr);
    }
    ~ByteElements() { release(); }
    void release() {
        if (m_bytes != nullptr) m_env->ReleaseByteArrayElements(m_array, m_bytes, 0);
        m_bytes = nullptr;
    }
    ByteElements(const ByteElements&) = delete;
    ByteElements& operator=(const ByteElements&) = delete;

    unsigned char* get() const { return reinterpret_cast<unsigned char*>(m_bytes); }
    size_t length() const { return m_length > 0 ? static_cast<size_t>(m_length) : 0; }

private:
    JNIEnv* m_env;
    jbyteArray m_array;
    jbyte* m_bytes = nullptr;
    jsize m_length = 0;
};

// The braille code of an input array as a zero-terminated string: the elements themselves when
// they hold a zero byte, else a terminated copy of them in copy.
unsigned char* TerminatedCode(const ByteElements& in, std::vector<unsigned char>& copy) {
    unsigned char* code = in.get();
    if (std::memchr(code, 0, in.length()) != nullptr) return code;
    copy.assign(code, code + in.length());
    copy.push_back(0);
    return copy.data();
}

// The bytes that may be written to out: outputLength, but never more than the array holds.
int OutputRoom(jint outputLength, const ByteElements& out) {
    const size_t wanted = outputLength > 0 ? static_cast<size_t>(outputLength) : 0;
    return static_cast<int>(std::min(wanted, out.length()));
}

// Length of the whole two-byte characters among the first len bytes of KS C 5601 text: a lead
// byte whose trail byte was cut off is left out.
size_t WholeKscLength(const unsigned char* text, size_t len) {
    size_t i = 0;
    while (i < len) {
        const size_t step = text[i] >= 0x80 ? 2 : 1;
        if (i + step > len) break;
        i += step;
    }
    return i;
}

// Bytes of the longest prefix of the UTF-8 text utf8[0, len) that ends on a character boundary
// and fits in room bytes.
size_t Utf8Prefix(const unsigned char* utf8, size_t len, size_t room) {
    if (len <= room) return len;
    size_t cut = room;
    while (cut > 0 && (utf8[cut] & 0xC0) == 0x80) --cut;
    return cut;
}

// The n UTF-16 units of a Java string as wide characters: a surrogate pair becomes one code
// point; a lone surrogate stays as it is and U+0000 becomes U+FFFD, so that the text goes on
// after them (the front end gives each one blank).
void WidenUtf16(const jchar* s, size_t n, std::wstring& text) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF &&
            sizeof(wchar_t) >= 4) {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00u));
            ++i;
        } else {
            text += static_cast<wchar_t>(u == 0 ? 0xFFFD : u);
        }
    }
}

jint TransForward(JNIEnv* env, jstring input, jbyteArray output, jint outputLength) {
    // No conversion of the library depends on the locale; the request is kept for the host,
    // one thread at a time.
    {
        const std::lock_guard<std::mutex> guard(LegacyLock());
        std::setlocale(LC_ALL, ".949");
    }
    if (input == nullptr || output == nullptr) return 0;

    const jsize length = env->GetStringLength(input);
    // Allocated before the characters are taken, so a failure leaves nothing to release.
    std::wstring text;
    text.reserve(length > 0 ? static_cast<size_t>(length) : 0);
    const jchar* chars = env->GetStringChars(input, nullptr);
    if (chars == nullptr) return 0;
    WidenUtf16(chars, static_cast<size_t>(length > 0 ? length : 0), text);
    env->ReleaseStringChars(input, chars);

    ByteElements out(env, output);
    if (out.get() == nullptr) return 0;
    return Braille_TransForward(&text[0], out.get(), OutputRoom(outputLength, out));
}

// Calls read(code, out) with the braille code of input (its first zero byte or the array's end
// ends it) and the elements of output. Changes read makes to the code reach the input array,
// through a terminated copy too.
template <typename Read>
jint WithCodeArrays(JNIEnv* env, jbyteArray input, jbyteArray output, Read read) {
    if (input == nullptr || output == nullptr) return 0;
    ByteElements in(env, input);
    if (in.get() == nullptr) return 0;
    ByteElements out(env, output);
    if (out.get() == nullptr) return 0;

    std::vector<unsigned char> terminated;
    unsigned char* code = TerminatedCode(in, terminated);
    const int result = read(code, out);
    if (code != in.get()) std::memcpy(in.get(), code, in.length());
    in.release();
    out.release();
    return result;
}

// Reads the code back as text, written into out as zero-terminated UTF-8.
jint TransBackward(unsigned char* code, const ByteElements& out, jint outputLength) {
    const size_t textSize = outputLength > 0 ? static_cast<size_t>(outputLength) : 0;
    std::vector<char> text(textSize + 1, 0);
    const int result = Braille_TransBackward(code, text.data(), outputLength);

    // A character cut in two by outputLength is dropped rather than spoiling the conversion; a
    // code without a Unicode form gives U+FFFD and the rest stays.
    const size_t whole = WholeKscLength(reinterpret_cast<unsigned char*>(text.data()),
                                        result > 0 ? static_cast<size_t>(result) : 0);
    std::string utf8;
    AppendKscAsUtf8(text.data(), whole, utf8);
    if (out.length() > 0) {
        // Text that does not fit is cut at a character boundary; the zero always fits.
        const size_t n = Utf8Prefix(reinterpret_cast<const unsigned char*>(utf8.data()),
                                    utf8.size(), out.length() - 1);
        std::memcpy(out.get(), utf8.data(), n);
        out.get()[n] = 0;
    }
    return result;
}

// Calls one of the display functions on the code, its output bounded by the array.
template <typename Display>
jint ReadDisplay(JNIEnv* env, jbyteArray input, jbyteArray output, jint outputLength,
                 Display display) {
    return WithCodeArrays(env, input, output, [&](unsigned char* code, const ByteElements& out) {
        return display(code, out.get(), OutputRoom(outputLength, out));
    });
}

// Runs f; out of memory or a size beyond the heap gives 0, for no exception may leave the
// library.
template <typename F>
jint ZeroOnOutOfMemory(F f) {
    try {
        return f();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    env_global = env;
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_open(JNIEnv*, jclass) {
    Braille_Open();
}

JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_close(JNIEnv*, jclass) {
    Braille_Close();
}

JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setGrade(JNIEnv*, jclass, jint grade) {
    Braille_SetGrade(grade);
}

JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setFormatter(JNIEnv*, jclass,
                                                                      jboolean formatter) {
    Braille_SetFormatter(formatter != 0);
}

JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setCellCount(JNIEnv*, jclass,
                                                                      jint cellcount) {
    Braille_SetCellCount(cellcount);
}

JNIEXPORT jstring JNICALL Java_com_dovran_kivo_util_Braille_getRevision(JNIEnv* env, jclass) {
    char revision[128] = {};
    std::snprintf(revision, sizeof revision, "%d.%d.%d", MAJOR_VERSION, MINOR_VERSION,
                  PATCH_VERSION);
    return env->NewStringUTF(revision);
}

JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_setLogLevel(JNIEnv*, jclass,
                                                                     jint level) {
    return braille_set_log_level(level);
}

JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForward(JNIEnv* env, jclass,
                                                                      jstring input,
                                                                      jbyteArray output,
                                                                      jint outputLength) {
    return ZeroOnOutOfMemory([&] { return TransForward(env, input, output, outputLength); });
}

JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transBackward(JNIEnv* env, jclass,
                                                                       jbyteArray input,
                                                                       jbyteArray output,
                                                                       jint outputLength) {
    return ZeroOnOutOfMemory([&] {
        return WithCodeArrays(env, input, output,
                              [&](unsigned char* code, const ByteElements& out) {
                                  return TransBackward(code, out, outputLength);
                              });
    });
}

JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForwardReadDisplay(
    JNIEnv* env, jclass, jbyteArray input, jbyteArray output, jint outputLength) {
    return ZeroOnOutOfMemory([&] {
        return ReadDisplay(env, input, output, outputLength, Braille_TransForwardReadDisplay);
    });
}

JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForwardReadWordwrap(
    JNIEnv* env, jclass, jbyteArray input, jbyteArray output, jint outputLength) {
    return ZeroOnOutOfMemory([&] {
        return ReadDisplay(env, input, output, outputLength, Braille_TransForwardReadWordwrap);
    });
}

}  // extern "C"
