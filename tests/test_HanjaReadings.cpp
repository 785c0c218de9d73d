// The Hanja reading table: known rows, the codes that are not characters, the reading order of
// KS X 1001 with its one exception, and the codes that used to have no reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "HanjaReadings.h"

namespace {

constexpr int kBian = 0xDCC0;  // 騈, filed under 병 but read 변

uint16_t Reading(int code) {
    return Ksc5601ToUTF16Hanja[code - kHanjaFirstCode];
}

bool IsCharacter(int code) {
    int trail = code & 0xFF;
    return trail >= 0xA1 && trail <= 0xFE;
}

// The codes without a reading in earlier versions of the table: the first code of each row
// after the first one, and 0xDEC0-0xDEC9.
std::vector<int> FormerlyEmpty() {
    std::vector<int> codes;
    for (int lead = 0xCB; lead <= 0xFD; ++lead) codes.push_back((lead << 8) | 0xA1);
    for (int code = 0xDEC0; code <= 0xDEC9; ++code) codes.push_back(code);
    return codes;
}

TEST(HanjaReadings, KnownRows) {
    struct Row {
        int code;
        char16_t reading;
    };
    const Row rows[] = {
        {0xCAA1, u'가'},  // 伽, the first Hanja
        {0xCFCF, u'구'},  // 龜, also read 귀 and 균
        {0xD2B1, u'내'},  // 耐
        {0xD2AB, u'낭'},  // 郎, a compatibility ideograph filed under 낭
        {0xD5E3, u'려'},  // 儷
        {0xF4D1, u'철'},  // 鐵
        {0xFDFE, u'힐'},  // 詰, the last Hanja
        {0xCCDA, u'경'},  // 更, also read 갱
        {0xD1D1, u'김'},  // 金, also read 금
        {0xCDFA, u'곶'},  // 串, the only Hanja read 곶
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << row.code);
        EXPECT_EQ(Reading(row.code), row.reading);
    }
    EXPECT_EQ(Reading(kHanjaFirstCode), 0xAC00);
    EXPECT_EQ(Reading(kHanjaLastCode), 0xD790);
}

TEST(HanjaReadings, BianStandsBetweenTheRunsOfByeongAndBo) {
    EXPECT_EQ(Reading(kBian - 1), u'병');  // 餠
    EXPECT_EQ(Reading(kBian), u'변');
    EXPECT_EQ(Reading(kBian + 1), u'보');  // 保
}

TEST(HanjaReadings, EveryHanjaHasASyllableAndNothingElseHasAReading) {
    int hanja = 0;
    for (int code = kHanjaFirstCode; code <= kHanjaLastCode; ++code) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << code);
        if (IsCharacter(code)) {
            ++hanja;
            EXPECT_GE(Reading(code), 0xAC00);
            EXPECT_LE(Reading(code), 0xD7A3);
        } else {
            EXPECT_EQ(Reading(code), 0);
        }
    }
    EXPECT_EQ(hanja, 4888);
}

TEST(HanjaReadings, ReadingsFollowTheCodeOrderExceptBian) {
    uint16_t previous = 0;
    int runs = 0;
    for (int code = kHanjaFirstCode; code <= kHanjaLastCode; ++code) {
        if (!IsCharacter(code) || code == kBian) continue;
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << code);
        EXPECT_GE(Reading(code), previous);
        if (Reading(code) != previous) ++runs;
        previous = Reading(code);
    }
    EXPECT_EQ(runs, 473);  // one run per reading
}

TEST(HanjaReadings, DistinctReadingsWithoutTheFormerlyEmptyCodes) {
    const std::vector<int> formerly = FormerlyEmpty();
    ASSERT_EQ(formerly.size(), 61u);
    const std::set<int> skipped(formerly.begin(), formerly.end());
    std::set<uint16_t> readings, all;
    for (int code = kHanjaFirstCode; code <= kHanjaLastCode; ++code) {
        if (!IsCharacter(code)) continue;
        all.insert(Reading(code));
        if (skipped.count(code) == 0) readings.insert(Reading(code));
    }
    EXPECT_EQ(readings.size(), 473u);
    EXPECT_EQ(all, readings);  // the formerly empty codes bring no reading of their own
}

TEST(HanjaReadings, FormerlyEmptyCodesFitTheOrderAroundThem) {
    for (int code : FormerlyEmpty()) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << code);
        // The Hanja before the first one of a row is the last one of the row above.
        int before = (code & 0xFF) == 0xA1 ? code - 0x100 + 0x5D : code - 1;
        EXPECT_LE(Reading(before), Reading(code));
        EXPECT_LE(Reading(code), Reading(code + 1));
    }
    // Row starts that open a run of their own, and one of 0xDEC0-0xDEC9.
    EXPECT_EQ(Reading(0xCBA1), u'갑');  // 匣, after 감
    EXPECT_EQ(Reading(0xD3A1), u'단');  // 丹, after 다
    EXPECT_EQ(Reading(0xDFA1), u'산');  // 傘, after 삭
    EXPECT_EQ(Reading(0xE5A1), u'앵');  // 櫻, after 액
    EXPECT_EQ(Reading(0xF9A1), u'품');  // 品, after 표
    EXPECT_EQ(Reading(0xDEC0), u'사');  // 事
}

}  // namespace
