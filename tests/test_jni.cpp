// The JNI entry points against a VM of our own whose arrays are separate copies, as a real VM
// may hand out: what the VM refuses, arrays without a zero byte, and output arrays too small.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "brailleWrapper.h"
#include "com_dovran_kivo_util_Braille.h"

namespace {

using EnvTable =
    std::remove_const_t<std::remove_pointer_t<decltype(std::declval<JNIEnv>().functions)>>;
using VmTable =
    std::remove_const_t<std::remove_pointer_t<decltype(std::declval<JavaVM>().functions)>>;

// Stands in for a Java byte array. The tests pass its address as a jbyteArray, and the fake VM
// functions cast it back.
struct FakeArray {
    std::vector<jbyte> bytes;
    // Makes GetByteArrayElements return null, as a VM does when it cannot provide the elements.
    bool refuse = false;
    // Bytes that the elements are followed by in memory, not part of the array: a read past
    // the array sees them, and a write past it is reported on release.
    std::string after;
};
// Stands in for a Java string, held in UTF-16 units as Java does, so a character beyond U+FFFF
// takes two entries.
struct FakeString {
    std::u16string chars;
    bool refuse = false;
};

// Counts of elements handed out and not yet released.
int g_outstanding = 0;
// The text last given to NewStringUTF; its address also serves as the jstring returned.
std::string g_lastUtf;

// Undoes the cast made by FakeVm::J. The handle must come from a FakeArray, since nothing here
// checks the type.
FakeArray* A(jarray a) {
    return reinterpret_cast<FakeArray*>(a);
}
FakeString* S(jstring s) {
    return reinterpret_cast<FakeString*>(s);
}

// Leaves out the bytes in after, so code that respects this length never reaches them.
jsize JNICALL GetArrayLength(JNIEnv*, jarray a) {
    return static_cast<jsize>(A(a)->bytes.size());
}

// A copy of exactly the array's length followed by its bytes after, so that any access past
// the array is caught (by the sanitizers where there are none after).
jbyte* JNICALL GetByteArrayElements(JNIEnv*, jbyteArray a, jboolean* isCopy) {
    // Returns before the count goes up: a refused request has nothing to release, and a release
    // call for it would unbalance g_outstanding.
    if (A(a)->refuse) return nullptr;
    // Tells the caller that its writes reach the array only through the release call.
    if (isCopy) *isCopy = JNI_TRUE;
    ++g_outstanding;
    const std::vector<jbyte>& bytes = A(a)->bytes;
    const std::string& after = A(a)->after;
    const size_t size = bytes.size() + after.size();
    auto* copy = new jbyte[size == 0 ? 1 : size];
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    if (!after.empty()) std::memcpy(copy + bytes.size(), after.data(), after.size());
    return copy;
}

// Follows the JNI modes: 0 copies back and frees, JNI_COMMIT copies back and keeps the buffer,
// JNI_ABORT frees without copying back. The bytes behind the array are compared in all modes, so a
// stray write is reported even when the changes are thrown away.
void JNICALL ReleaseByteArrayElements(JNIEnv*, jbyteArray a, jbyte* elems, jint mode) {
    std::vector<jbyte>& bytes = A(a)->bytes;
    const std::string& after = A(a)->after;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(elems) + bytes.size(), after.size()), after)
        << "written past the array";
    if (mode != JNI_ABORT && !bytes.empty()) std::memcpy(bytes.data(), elems, bytes.size());
    // After JNI_COMMIT the elements still count as handed out, and a second release has to follow.
    if (mode != JNI_COMMIT) {
        delete[] elems;
        --g_outstanding;
    }
}

jsize JNICALL GetStringLength(JNIEnv*, jstring s) {
    return static_cast<jsize>(S(s)->chars.size());
}

const jchar* JNICALL GetStringChars(JNIEnv*, jstring s, jboolean*) {
    if (S(s)->refuse) return nullptr;
    ++g_outstanding;
    // The extra unit is left unset on purpose of the contract: JNI does not promise a terminator,
    // so the caller has to take the end from GetStringLength.
    auto* copy = new jchar[S(s)->chars.size() + 1];
    std::memcpy(copy, S(s)->chars.data(), S(s)->chars.size() * sizeof(jchar));
    return copy;
}

void JNICALL ReleaseStringChars(JNIEnv*, jstring, const jchar* chars) {
    delete[] chars;
    --g_outstanding;
}

// The returned handle is the address of a global, so it is valid at any time but shows the text of
// the latest call.
jstring JNICALL NewStringUTF(JNIEnv*, const char* utf) {
    g_lastUtf = utf;
    return reinterpret_cast<jstring>(&g_lastUtf);
}

// Builds a JNI environment from the few functions above and opens the library around each test.
// Table entries that SetUp does not fill stay null, so an entry point that starts using another
// JNI function crashes here until a fake for it is added.
class FakeVm : public ::testing::Test {
protected:
    void SetUp() override {
        table_.GetArrayLength = GetArrayLength;
        table_.GetByteArrayElements = GetByteArrayElements;
        table_.ReleaseByteArrayElements = ReleaseByteArrayElements;
        table_.GetStringLength = GetStringLength;
        table_.GetStringChars = GetStringChars;
        table_.ReleaseStringChars = ReleaseStringChars;
        table_.NewStringUTF = NewStringUTF;
        // The C++ JNIEnv forwards its methods through this pointer, so table_ has to live as long
        // as env_; both are members of the fixture.
        env_.functions = &table_;
        // A leak in one test must not be counted again in the next.
        g_outstanding = 0;
        Braille_Open();
    }
    void TearDown() override {
        Braille_Close();
        // Catches a path that returns early, for instance when the second array is refused,
        // without releasing what it already holds.
        EXPECT_EQ(g_outstanding, 0) << "elements not released";
    }

    // Passes the address without taking ownership; the fake must outlive the call that gets the
    // handle.
    static jbyteArray J(FakeArray& a) { return reinterpret_cast<jbyteArray>(&a); }
    static jstring J(FakeString& s) { return reinterpret_cast<jstring>(&s); }

    // Takes pointers so that a test can pass null for either argument. The three helpers below
    // work the same way for their entry points.
    jint Forward(FakeString* in, FakeArray* out, jint length) {
        return Java_com_dovran_kivo_util_Braille_transForward(&env_, nullptr, in ? J(*in) : nullptr,
                                                              out ? J(*out) : nullptr, length);
    }
    jint Backward(FakeArray* in, FakeArray* out, jint length) {
        return Java_com_dovran_kivo_util_Braille_transBackward(
            &env_, nullptr, in ? J(*in) : nullptr, out ? J(*out) : nullptr, length);
    }

    jint Display(FakeArray* in, FakeArray* out, jint length) {
        return Java_com_dovran_kivo_util_Braille_transForwardReadDisplay(
            &env_, nullptr, in ? J(*in) : nullptr, out ? J(*out) : nullptr, length);
    }
    jint Wordwrap(FakeArray* in, FakeArray* out, jint length) {
        return Java_com_dovran_kivo_util_Braille_transForwardReadWordwrap(
            &env_, nullptr, in ? J(*in) : nullptr, out ? J(*out) : nullptr, length);
    }

    // Value-initialised, which sets all function pointers to null before SetUp fills some of them.
    EnvTable table_{};
    JNIEnv env_{};
};

// The filler 0x55 is neither zero nor a value the tests expect as output, so a byte that still
// holds it was not written.
FakeArray Filled(size_t n) {
    FakeArray a;
    a.bytes.assign(n, 0x55);
    return a;
}
// Copies exactly the length of s: embedded zeros are kept and no terminator is added. Tests that
// want one append it themselves.
FakeArray Bytes(const std::string& s) {
    FakeArray a;
    a.bytes.assign(s.begin(), s.end());
    return a;
}
// An array of s without a zero byte, followed in memory by English cells that would show if
// they were read.
FakeArray Unterminated(const std::string& s) {
    FakeArray a = Bytes(s);
    // The explicit length 3 keeps the zero in the string. A read past the array would therefore
    // end there, after picking up c and d.
    a.after = std::string("cd\0", 3);
    return a;
}
// The first n bytes of an array.
std::string Head(const FakeArray& a, size_t n) {
    // n must not exceed the array's size.
    return std::string(a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(n));
}
// Bounded by the array's size, so output that lacks a terminator is not read beyond its end.
std::string Text(const FakeArray& a) {
    const auto* p = reinterpret_cast<const char*>(a.bytes.data());
    return std::string(p, strnlen(p, a.bytes.size()));
}

TEST_F(FakeVm, ForwardRoadOfOneCall) {
    FakeString in{u"\uAC00 and"};
    FakeArray out = Filled(100);
    // Five characters at 16 each give 80, although only three codes result: A4 for 가, the blank
    // and '&' for the word. Byte 79 is zero and byte 80 still holds the filler, so the zero
    // filling ends exactly at the returned count.
    EXPECT_EQ(Forward(&in, &out, 100), 80);
    EXPECT_EQ(Text(out), "\xA4 &");
    EXPECT_EQ(out.bytes[79], 0);
    EXPECT_EQ(out.bytes[80], 0x55);
}

TEST_F(FakeVm, ForwardNeverWritesPastTheArray) {
    FakeString in{u"abc"};
    FakeArray out = Filled(5);
    // Three characters would give 48, but the array's 5 bytes win over both that and the length of
    // 100 passed in.
    EXPECT_EQ(Forward(&in, &out, 100), 5);
    FakeArray none;
    EXPECT_EQ(Forward(&in, &none, 100), 0);
    EXPECT_EQ(Forward(&in, &out, -1), 0);
}

TEST_F(FakeVm, ForwardRefusalsTouchNothing) {
    FakeString in{u"abc"};
    FakeArray out = Filled(100);
    EXPECT_EQ(Forward(nullptr, &out, 100), 0);
    EXPECT_EQ(Forward(&in, nullptr, 100), 0);
    FakeString refused{u"abc", true};
    EXPECT_EQ(Forward(&refused, &out, 100), 0);
    FakeArray refusedOut = Filled(100);
    // Here the input string may already have been obtained when the output is refused; TearDown
    // then checks that it was released.
    refusedOut.refuse = true;
    EXPECT_EQ(Forward(&in, &refusedOut, 100), 0);
    EXPECT_EQ(out.bytes, Filled(100).bytes);
    FakeString empty{u""};
    EXPECT_EQ(Forward(&empty, &out, 100), 0);
    // An empty string does not even get a terminator written.
    EXPECT_EQ(out.bytes, Filled(100).bytes);
}

// A surrogate pair is one character (one blank); lone surrogates and U+0000 are one blank each.
TEST_F(FakeVm, ForwardGoesOnAfterSurrogatesAndNul) {
    FakeString in{u"\uAC00\U0001F600\uB098"};
    // Four UTF-16 units but three characters, because the emoji is a surrogate pair; hence 3 * 16
    // = 48 below.
    ASSERT_EQ(in.chars.size(), 4u);
    FakeArray out = Filled(100);
    EXPECT_EQ(Forward(&in, &out, 100), 48);
    EXPECT_EQ(Text(out), "\xA4 \xE3");

    // The low surrogate comes before the high one, so the two do not form a pair. With the zero
    // between the syllables this makes five characters, 80 in the result, and three blanks.
    FakeString lone{std::u16string(u"\uAC00") + char16_t(0xDC00) + char16_t(0xD800) + u'\0' +
                    u"\uB098"};
    out = Filled(100);
    EXPECT_EQ(Forward(&lone, &out, 100), 80);
    EXPECT_EQ(Text(out), "\xA4   \xE3");
}

TEST_F(FakeVm, BackwardGivesUtf8AndCountsKscBytes) {
    FakeArray in = Bytes(std::string("\xA4 &") + '\0');
    FakeArray out = Filled(100);
    // The count is in KS C bytes, 2 + 1 + 3 = 6, while the UTF-8 text written is 7 bytes long. It
    // cannot be used as the length of the output.
    EXPECT_EQ(Backward(&in, &out, 100), 6);
    EXPECT_EQ(Text(out), "가 and");
}

TEST_F(FakeVm, BackwardInputWithoutZeroEndsAtItsLength) {
    FakeArray in = Bytes("\xA4 &");  // no zero byte; the copy ends exactly there
    FakeArray out = Filled(100);
    EXPECT_EQ(Backward(&in, &out, 100), 6);
    EXPECT_EQ(Text(out), "가 and");
}

TEST_F(FakeVm, BackwardTextThatDoesNotFitIsCutInsideTheArray) {
    const std::string code = "\xA4 &";  // 가 and: UTF-8 EA B0 80 20 61 6E 64
    struct Case {
        size_t arraySize;
        const char* text;
    };
    // A character is written whole or not at all, and a byte is kept for the zero. Size 3 could
    // hold the three bytes of 가 but not the zero as well, so the text is empty; size 4 holds both.
    // Size 6 takes 가, the blank and a, and size 8 is the first to hold all 7 bytes.
    for (const Case c : {Case{1, ""}, Case{3, ""}, Case{4, "가"}, Case{6, "가 a"},
                         Case{8, "가 and"}, Case{9, "가 and"}}) {
        FakeArray in = Bytes(code);
        FakeArray out = Filled(c.arraySize);
        // The result stays 6 however much was cut, so it does not tell the caller about lost text.
        EXPECT_EQ(Backward(&in, &out, 100), 6) << c.arraySize;
        EXPECT_EQ(Text(out), c.text) << c.arraySize;
        EXPECT_EQ(out.bytes[std::strlen(c.text)], 0) << "zero-terminated inside the array";
    }
    FakeArray in = Bytes(code);
    FakeArray none;
    // Not even the zero has room here, and the count is unchanged.
    EXPECT_EQ(Backward(&in, &none, 100), 6);
}

TEST_F(FakeVm, BackwardOutputLengthCuttingACharacterKeepsTheTextBefore) {
    FakeArray in = Bytes("\xA4\xE3");  // 가나: KS C B0 A1 B3 AA
    FakeArray out = Filled(100);
    // The length limits the KS C bytes, not the UTF-8 ones. Three bytes are B0 A1 B3: the first
    // syllable is complete, the half of the second is dropped, yet it is counted in the result.
    EXPECT_EQ(Backward(&in, &out, 3), 3);
    EXPECT_EQ(Text(out), "가");
    FakeArray out2 = Filled(100);
    EXPECT_EQ(Backward(&in, &out2, 1), 1);
    EXPECT_EQ(Text(out2), "");
}

TEST_F(FakeVm, BackwardRefusalsTouchNothing) {
    FakeArray in = Bytes("&");
    FakeArray out = Filled(10);
    EXPECT_EQ(Backward(nullptr, &out, 10), 0);
    EXPECT_EQ(Backward(&in, nullptr, 10), 0);
    FakeArray refusedIn = Bytes("&");
    refusedIn.refuse = true;
    EXPECT_EQ(Backward(&refusedIn, &out, 10), 0);
    FakeArray refusedOut = Filled(10);
    refusedOut.refuse = true;
    EXPECT_EQ(Backward(&in, &refusedOut, 10), 0);
    EXPECT_EQ(out.bytes, Filled(10).bytes);

    FakeArray zeroFirst = Bytes(std::string("\0&", 2));
    // Comes after the check for untouched bytes, because code that starts with zero does write a
    // terminator, unlike the refusals above.
    EXPECT_EQ(Backward(&zeroFirst, &out, 10), 0);
    EXPECT_EQ(out.bytes[0], 0);
    FakeArray empty;
    EXPECT_EQ(Backward(&empty, &out, 10), 0);
    EXPECT_EQ(Backward(&in, &out, 0), 0);
    EXPECT_EQ(Backward(&in, &out, -3), 0);
}

TEST_F(FakeVm, DisplayOfForwardBraille) {
    FakeArray in = Bytes(std::string("\xA4 &") + '\0');  // 가 and
    FakeArray out = Filled(100);
    // Five display characters: $ for 가, the blank, and 0&4, where 0 and 4 are the signs that start
    // and end English. The sixth byte keeps its filler, so no terminator is added and the caller
    // must use the count.
    EXPECT_EQ(Display(&in, &out, 100), 5);
    EXPECT_EQ(Head(out, 6), "$ 0&4\x55");

    // If the cells behind this array were read, the result would be longer than 5.
    FakeArray unterminated = Unterminated("\xA4 &");
    FakeArray out2 = Filled(100);
    EXPECT_EQ(Display(&unterminated, &out2, 100), 5);
    EXPECT_EQ(Head(out2, 6), "$ 0&4\x55");
}

TEST_F(FakeVm, DisplayOutputBoundedByLengthAndArray) {
    FakeArray in = Bytes(std::string("\xA4 &") + '\0');
    FakeArray out = Filled(100);
    EXPECT_EQ(Display(&in, &out, 2), 2);
    EXPECT_EQ(Head(out, 3), "$ \x55");
    FakeArray tiny = Filled(3);
    // A write past the three bytes would change these two, which ReleaseByteArrayElements reports.
    tiny.after = "zz";
    EXPECT_EQ(Display(&in, &tiny, 100), 3);
    EXPECT_EQ(Head(tiny, 3), "$ 0");
}

TEST_F(FakeVm, DisplayRefusalsTouchNothing) {
    FakeArray in = Bytes(std::string("ab") + '\0');
    FakeArray out = Filled(10);
    EXPECT_EQ(Display(nullptr, &out, 10), 0);
    EXPECT_EQ(Display(&in, nullptr, 10), 0);
    FakeArray refusedIn = Bytes("ab");
    refusedIn.refuse = true;
    EXPECT_EQ(Display(&refusedIn, &out, 10), 0);
    FakeArray refusedOut = Filled(10);
    refusedOut.refuse = true;
    EXPECT_EQ(Display(&in, &refusedOut, 10), 0);
    // A leading zero leaves the output alone here, where Backward writes a terminator; the
    // comparison at the end covers this case too.
    FakeArray zeroFirst = Bytes(std::string("\0a", 2));
    EXPECT_EQ(Display(&zeroFirst, &out, 10), 0);
    FakeArray empty;
    EXPECT_EQ(Display(&empty, &out, 10), 0);
    EXPECT_EQ(Display(&in, &out, 0), 0);
    EXPECT_EQ(Display(&in, &out, -1), 0);
    EXPECT_EQ(out.bytes, Filled(10).bytes);
}

TEST_F(FakeVm, WordwrapReturnsZeroAndWritesLines) {
    FakeArray in = Bytes(std::string("\xA4 &") + '\0');
    FakeArray out = Filled(100);
    // Zero is also the result of a successful wrap, so the tests have to look at the bytes. The
    // line is followed by CR LF, and the eighth byte keeps its filler.
    EXPECT_EQ(Wordwrap(&in, &out, 100), 0);
    EXPECT_EQ(Head(out, 8), "$ 0&4\r\n\x55");

    FakeArray cut = Filled(100);
    // Length 3 cuts inside the line, and neither a line break nor a terminator is forced into the
    // output.
    EXPECT_EQ(Wordwrap(&in, &cut, 3), 0);
    EXPECT_EQ(Head(cut, 4), "$ 0\x55");
    FakeArray tiny = Filled(4);
    tiny.after = "zz";
    EXPECT_EQ(Wordwrap(&in, &tiny, 100), 0);
    EXPECT_EQ(Head(tiny, 4), "$ 0&");
}

// Word wrap zeroes a final line break of its input; the caller's array sees it, also when the
// library had to work on a terminated copy of it.
TEST_F(FakeVm, WordwrapZeroesTheFinalLineBreakInTheArray) {
    FakeArray in = Bytes(std::string("ab\r\n\0x", 6));
    FakeArray out = Filled(20);
    EXPECT_EQ(Wordwrap(&in, &out, 20), 0);
    EXPECT_EQ(Head(out, 5), "ab\r\n\x55");
    // Both bytes of the line break become zero, while x behind the terminator is untouched. The
    // output still ends in CR LF, as each line gets its own.
    EXPECT_EQ(Head(in, 6), std::string("ab\0\0\0x", 6));

    FakeArray unterminated = Unterminated("ab\r\n");
    FakeArray out2 = Filled(20);
    EXPECT_EQ(Wordwrap(&unterminated, &out2, 20), 0);
    EXPECT_EQ(Head(out2, 5), "ab\r\n\x55");
    EXPECT_EQ(Head(unterminated, 4), std::string("ab\0\0", 4));
}

TEST_F(FakeVm, WordwrapRefusalsTouchNothing) {
    FakeArray in = Bytes(std::string("ab\r\n") + '\0');
    FakeArray out = Filled(10);
    EXPECT_EQ(Wordwrap(nullptr, &out, 10), 0);
    EXPECT_EQ(Wordwrap(&in, nullptr, 10), 0);
    FakeArray refusedIn = Bytes("ab");
    refusedIn.refuse = true;
    EXPECT_EQ(Wordwrap(&refusedIn, &out, 10), 0);
    FakeArray refusedOut = Filled(10);
    refusedOut.refuse = true;
    EXPECT_EQ(Wordwrap(&in, &refusedOut, 10), 0);
    EXPECT_EQ(Wordwrap(&in, &out, 0), 0);
    // Covers the refusals and the zero length above, all of which used this one output array.
    EXPECT_EQ(out.bytes, Filled(10).bytes);
}

TEST_F(FakeVm, Revision) {
    Java_com_dovran_kivo_util_Braille_getRevision(&env_, nullptr);
    // Looks at the text passed to NewStringUTF instead of the returned handle. The string has to
    // be changed together with the library's revision.
    EXPECT_EQ(g_lastUtf, "1.0.3");
}

TEST_F(FakeVm, LogLevel) {
    EXPECT_EQ(Java_com_dovran_kivo_util_Braille_setLogLevel(&env_, nullptr, 5),
              BRAILLE_LOG_DEFAULT);
    EXPECT_EQ(Java_com_dovran_kivo_util_Braille_setLogLevel(&env_, nullptr, 9), -1);
    EXPECT_EQ(Java_com_dovran_kivo_util_Braille_setLogLevel(&env_, nullptr, 4), 5);
}

// What the fake GetEnv returns. With a value other than JNI_OK it leaves the caller's pointer
// unset.
jint g_getEnvResult = JNI_OK;
JNIEnv* g_env = nullptr;
// JNI_OnLoad must ask for the same JNI version that it returns to the VM.
jint JNICALL GetEnv(JavaVM*, void** penv, jint version) {
    EXPECT_EQ(version, JNI_VERSION_1_6);
    if (g_getEnvResult != JNI_OK) return g_getEnvResult;
    *penv = g_env;
    return JNI_OK;
}

// Uses a VM table of its own with just GetEnv filled in, so JNI_OnLoad can call nothing else on
// the VM.
TEST(JniOnLoad, StoresTheEnvironmentOrFails) {
    VmTable table{};
    table.GetEnv = GetEnv;
    JavaVM vm{};
    vm.functions = &table;
    JNIEnv env{};
    g_env = &env;
    env_global = nullptr;

    // The failure runs first, while env_global is still null, so the check can show that nothing
    // was stored.
    g_getEnvResult = JNI_EVERSION;
    EXPECT_EQ(JNI_OnLoad(&vm, nullptr), JNI_ERR);
    EXPECT_EQ(env_global, nullptr);
    g_getEnvResult = JNI_OK;
    EXPECT_EQ(JNI_OnLoad(&vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(env_global, &env);
    // env is a local variable; without this the global would point to a dead object for later
    // tests.
    env_global = nullptr;
}

}  // namespace
