/*
 * Checks on small buffers that reads outside a view give zero, that a bounded view stops at a zero
 * byte or its length, whichever comes first, and that a writer keeps one byte of its capacity for
 * the terminator. The writer works directly on the caller's buffer, so the tests inspect those
 * bytes as well as its return values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ByteIO.h"

TEST(ByteReader, ReadsZeroOutsideTheView) {
    const BYTE data[] = {'a', 'b', 'c'};
    const CByteReader r(data, 3);
    EXPECT_EQ(r[0], 'a');
    EXPECT_EQ(r[2], 'c');
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(r[-1], 0);
    EXPECT_EQ(r.From(1)[0], 'b');
    EXPECT_EQ(r.From(1)[-1], 0) << "a sub-view does not read before its start";
    EXPECT_TRUE(r.From(3).empty());
    EXPECT_TRUE(r.From(99).empty());
    EXPECT_TRUE(r.StartsWith(1, "bc", 2));
    EXPECT_FALSE(r.StartsWith(2, "cd", 2)) << "a prefix reaching past the end does not match";
}

TEST(ByteReader, BoundedViewStopsAtZeroOrLength) {
    const BYTE data[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(CByteReader::FromBounded(data, 4).size(), 2u);
    EXPECT_EQ(CByteReader::FromBounded(data, 1).size(), 1u);
    EXPECT_EQ(CByteReader::FromBounded(nullptr, 5).size(), 0u);
    EXPECT_EQ(CByteReader::FromCString(nullptr).size(), 0u);
}

TEST(ByteWriter, NeverWritesPastCapacityAndStaysTerminated) {
    BYTE buf[6];
    std::memset(buf, 0xEE, sizeof buf);
    CByteWriter w(buf, 4);  // three bytes and the terminator
    EXPECT_TRUE(w.Put('a', 'b'));
    EXPECT_FALSE(w.Put('c', 'd')) << "an append that does not fit is dropped whole";
    EXPECT_TRUE(w.full());
    // One more byte would still fit, since 2 + 1 and the terminator make 4, but the refused append
    // has already marked the writer full.
    EXPECT_FALSE(w.Put('e')) << "once full, later appends are dropped too";
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "ab");
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[5], 0xEE);

    // A new writer starts at the beginning of the buffer and overwrites the earlier text.
    CByteWriter exact(buf, 4);
    EXPECT_TRUE(exact.PutString("xyz"));
    EXPECT_EQ(exact.room(), 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "xyz");
    exact.Truncate(1);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "x");
    EXPECT_EQ(exact[1], 0);
    EXPECT_EQ(exact[-1], 0);
}

TEST(ByteWriter, ZeroCapacityOrNullBufferIsFullFromTheStart) {
    BYTE b = 0x55;
    CByteWriter none(&b, 0);
    EXPECT_TRUE(none.full());
    EXPECT_FALSE(none.Put('a'));
    EXPECT_EQ(b, 0x55);
    CByteWriter null(nullptr, 10);
    EXPECT_FALSE(null.Put('a'));
    CByteWriter one(&b, 1);
    EXPECT_EQ(b, 0) << "the terminator is written at once";
    EXPECT_FALSE(one.Put('a'));
}
