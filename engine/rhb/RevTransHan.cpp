#include "RevTransHan.h"

#include <initializer_list>

#include "Ksc5601Tables.h"
#include "RevTransMain.h"
#include "TransHan.h"

namespace RevHanTrans {

// Finals as this direction counts and merges them. The rows of ㄲ and ㄳ start with 0xFF,
// which is no cell, and ㅆ is 0xAD (the ㅖ after ㄴ ㅈ ㅉ ㅌ), so that a final merged with a
// following ㅆ stays as it is. The cells recognized as finals are the forward rows (::JongBrl).
// clang-format off
const BYTE JongBrl[HAN_JONG_COUNT][3] = {
    {},           // none
    {0xE1},       // ㄱ
    {0xFF, 0xFF}, // ㄲ
    {0xFF, 0xA7}, // ㄳ
    {0xB3},       // ㄴ
    {0xB3, 0xEB}, // ㄵ
    {0xB3, 0xB0}, // ㄶ
    {0xB9},       // ㄷ
    {0xB1},       // ㄹ
    {0xB1, 0xE1}, // ㄺ
    {0xB1, 0xB5}, // ㄻ
    {0xB1, 0xE2}, // ㄼ
    {0xB1, 0xA7}, // ㄽ
    {0xB1, 0xB8}, // ㄾ
    {0xB1, 0xB4}, // ㄿ
    {0xB1, 0xB0}, // ㅀ
    {0xB5},       // ㅁ
    {0xE2},       // ㅂ
    {0xE2, 0xA7}, // ㅄ
    {0xA7},       // ㅅ
    {0xAD},       // ㅆ
    {0xB7},       // ㅇ
    {0xEB},       // ㅈ
    {0xB2},       // ㅊ
    {0xB6},       // ㅋ
    {0xB8},       // ㅌ
    {0xB4},       // ㅍ
    {0xB0},       // ㅎ
};

// Dedicated codes of the consonant + ㅏ abbreviations, row for row with Yakja1Brl: they always
// read as the abbreviation. 가 까 사 싸 keep their own cells.
const BYTE Yakja1Code[HAN_YAKJA1_ROWS][3] = {
    {0xA4},       // 가
    {0xAC, 0xA4}, // 까
    {0xCA},       // 나
    {0xCB},       // 다
    {0xAC, 0xCB}, // 따
    {0xCC},       // 마
    {0xCD},       // 바
    {0xAC, 0xCD}, // 빠
    {0xEC},       // 사
    {0xAC, 0xEC}, // 싸
    {0xCE},       // 자
    {0xAC, 0xCE}, // 짜
    {0xCF},       // 카
    {0xD0},       // 타
    {0xD1},       // 파
    {0xD2},       // 하
};
// clang-format on

}  // namespace RevHanTrans

namespace {

// Rows of Yakja1Brl and Yakja1Code.
enum : short { YAK1_DDA = 4, YAK1_NA = 2, YAK1_BBA = 7, YAK1_JA = 10, YAK1_JJA = 11, YAK1_TA = 13 };

// Rows of Yakja2Brl that are read backward; the last row (ㅕ ㄻ) is merged from 열 and ㅁ.
constexpr int kYakja2Rows = HAN_YAKJA2_ROWS - 1;

constexpr BYTE kYe = 0xAF;           // ㅖ, and the final ㅆ
constexpr BYTE kYeAfterCons = 0xAD;  // ㅖ as written after ㄴ ㅈ ㅉ ㅌ and alone
constexpr BYTE kPlainIeung = 0xE7;   // initial ㅇ on a QWERTY device in grade 2
constexpr BYTE kEnglishSign = 0xA3;
constexpr BYTE kYeong = 0xFD;  // 영

bool OneOf(int v, std::initializer_list<int> set) {
    for (int s : set) {
        if (v == s) return true;
    }
    return false;
}

int CellCount(const BYTE* cells) {
    return cells[0] == 0 ? 0 : cells[1] == 0 ? 1 : 2;
}

// The row of table (rows of up to two cells) that src starts with, two-cell rows first; -1
// when there is none.
short MatchRow(const CByteReader& src, const BYTE (*table)[3], int rows) {
    short single = -1;
    const BYTE first = src[0], second = src[1];
    if (first == 0) return -1;  // no row starts with an empty cell
    for (int r = 0; r < rows; ++r) {
        const BYTE* cells = table[r];
        if (cells[0] != first) continue;
        if (cells[1] == 0) {
            if (single < 0) single = static_cast<short>(r);
        } else if (cells[1] == second) {
            return static_cast<short>(r);
        }
    }
    return single;
}

// Appends the jamo of index k of a jamo string.
bool PutJamo(CByteWriter& des, const char* table, int k) {
    return des.Put(BYTE(table[2 * k]), BYTE(table[2 * k + 1]));
}

// Appends the precomposed syllable (final 0: none) as KS C 5601 text: the code page 949 code of
// its code point (a code point without one would give a space).
bool PutSyllable(CByteWriter& des, int cho, int jung, int jong) {
    const unsigned code =
        UniCodeHangeulBase +
        static_cast<unsigned>((cho * HAN_JUNG_COUNT + jung) * HAN_JONG_COUNT + jong);
    const unsigned ksc = uni2ksc_code[code - UniCodeHangeulBase];
    if (ksc == 0) return des.Put(BYTE(' '));
    return des.Put(BYTE(ksc >> 8), BYTE(ksc & 0xFF));
}

}  // namespace

bool CRevTransHan::QwertyGrade2(const passinfo* info) const {
    return NewRevTransmain && NewRevTransmain->m_bQWERTYDevice && info->grade == 2;
}

bool CRevTransHan::SaveBufferMode() const {
    return NewRevTransmain && NewRevTransmain->m_bSaveBufferMode;
}

short CRevTransHan::IsCho(const CByteReader& src) {
    return MatchRow(src, ChoBrl, HAN_CHO_COUNT);
}

short CRevTransHan::IsJung(const CByteReader& src) {
    const short v = MatchRow(src, JungBrl, HAN_JUNG_COUNT);
    return v < 0 && src[0] == kYeAfterCons ? short(JUNG_YE) : v;
}

short CRevTransHan::IsJong(const CByteReader& src) {
    const short f = MatchRow(src, ::JongBrl, HAN_JONG_COUNT);
    return f < 0 ? 0 : f;
}

short CRevTransHan::IsYakja1(const CByteReader& src) {
    return MatchRow(src, RevHanTrans::Yakja1Code, HAN_YAKJA1_ROWS);
}

short CRevTransHan::IsYakja1ofCho(const CByteReader& src) {
    return MatchRow(src, Yakja1Brl, HAN_YAKJA1_ROWS);
}

short CRevTransHan::IsYakja2(const CByteReader& src, passinfo* info) const {
    return QwertyGrade2(info) ? -1 : MatchRow(src, Yakja2Brl, kYakja2Rows);
}

short CRevTransHan::JongSerch(short JongFir, short JongSec) {
    if (JongFir < 0 || JongFir >= HAN_JONG_COUNT) return JongSec;
    if (JongSec < 0 || JongSec >= HAN_JONG_COUNT) return JongFir;
    BYTE cells[4] = {};
    int n = 0;
    for (const short f : {JongFir, JongSec}) {
        for (int k = 0; k < CellCount(RevHanTrans::JongBrl[f]); ++k) {
            cells[n++] = RevHanTrans::JongBrl[f][k];
        }
    }
    const short merged = IsJong(CByteReader(cells, static_cast<size_t>(n)));
    // The rows of ㄲ and ㄳ are no cells: nothing merges with them, and they stay.
    return merged > 0 ? merged : JongFir;
}

int CRevTransHan::AddChoJungJong(const CByteReader& /*src*/, CByteWriter& des, short Cho,
                                 short Jung, short Jong) {
    if (Cho < 0 || Cho >= HAN_CHO_COUNT || Jung >= HAN_JUNG_COUNT) return 0;
    if (Jong < 0 || Jong >= HAN_JONG_COUNT) Jong = 0;
    const int finalCells = CellCount(RevHanTrans::JongBrl[Jong]);
    if (Jung >= 0) {
        PutSyllable(des, Cho, Jung, Jong);
        return finalCells;
    }
    if (Jong == 0) return 0;
    // No vowel: the initial's letter and the final's. The final's cells are consumed with its
    // letter, so that neither a cell of a double final nor ㄲ or ㄳ is read twice or lost.
    const BYTE letters[4] = {BYTE(ChoSungTbl[2 * Cho]), BYTE(ChoSungTbl[2 * Cho + 1]),
                             BYTE(JongSungTbl[2 * Jong]), BYTE(JongSungTbl[2 * Jong + 1])};
    des.Put(letters, sizeof letters);
    return finalCells;
}

BOOL CRevTransHan::ExceptProcess(const CByteReader& src, CByteWriter& des, unsigned long* srcindex,
                                 passinfo* /*info*/) {
    struct Fixed {
        BYTE cells[4];
        short cho, jung, jong;
    };
    static const Fixed kFixed[] = {
        {{0xAC, 0xDF, 0xF3}, CHO_GG, JUNG_EO, JONG_S},  // 껏
        {{0xDF, 0xF3}, CHO_G, JUNG_EO, JONG_S},         // 것
        {{0xE8, 0xAF, 0xB3}, CHO_T, JUNG_YE, JONG_N},   // 톈
    };
    for (const Fixed& f : kFixed) {
        const size_t n = f.cells[2] ? 3 : 2;
        if (!src.StartsWith(*srcindex, f.cells, n)) continue;
        if (PutSyllable(des, f.cho, f.jung, f.jong)) *srcindex += n;
        return true;
    }
    return false;
}

int CRevTransHan::ReadLetter(const CByteReader& src, CByteWriter& des, const passinfo* info) const {
    const short f = IsJong(src);
    if (f > 0) {
        PutJamo(des, JongSungTbl, f);
        return CellCount(RevHanTrans::JongBrl[f]);
    }
    const short c = IsCho(src);
    if (c >= 0) {
        const BYTE lead = BYTE(ChoSungTbl[2 * c]), trail = BYTE(ChoSungTbl[2 * c + 1]);
        // The save buffer marks it as the jamo escape that forward translation reads back.
        if (SaveBufferMode()) {
            des.Put(BRL_EXTENSION, lead, trail);
        } else {
            des.Put(lead, trail);
        }
        return CellCount(ChoBrl[c]);
    }
    if (src[0] == kPlainIeung && QwertyGrade2(info)) {
        PutJamo(des, ChoSungTbl, CHO_NG);
        return 1;
    }
    const short v = IsJung(src);
    if (v >= 0) {
        PutJamo(des, JungSungTbl, v);
        return CellCount(JungBrl[v]);
    }
    return 0;
}

int CRevTransHan::ReadSyllable(const CByteReader& src, CByteWriter& des, passinfo* info,
                               Syllable* syl) {
    *syl = Syllable();
    if (src[0] == BRL_JAMO_INDICATOR) {
        const int cells = ReadLetter(src.From(1), des, info);
        return cells > 0 ? 1 + cells : 0;
    }

    const bool abbreviations = !QwertyGrade2(info);
    short cho = -1, jung = -1, jong = 0;
    size_t p = 0;       // cells taken so far
    bool done = false;  // initial, vowel and final are known

    if (abbreviations) {
        const short dedicated = IsYakja1(src);
        if (dedicated >= 0) {
            cho = Yakja1_ChoJung[dedicated][0];
            jung = JUNG_A;
            p = CellCount(RevHanTrans::Yakja1Code[dedicated]);
            jong = IsJong(src.From(p));
            done = true;
        } else if (const short row = IsYakja1ofCho(src); row >= 0) {
            const size_t q = CellCount(Yakja1Brl[row]);
            cho = Yakja1_ChoJung[row][0];
            p = q;
            const short v = IsJung(src.From(q));
            if (v >= 0) {
                // 0xAF is the final ㅆ of the abbreviation after 자 짜 타 따 빠 unless another
                // 0xAF follows, and after 나 unless one of A7 AB AF F4 F9 follows; otherwise,
                // like 0xAD, it is the vowel ㅖ.
                const bool ssangsiot =
                    src[q] == kYe &&
                    ((OneOf(row, {YAK1_JA, YAK1_JJA, YAK1_TA, YAK1_DDA, YAK1_BBA}) &&
                      src[q + 1] != kYe) ||
                     (row == YAK1_NA && !OneOf(src[q + 1], {0xA7, 0xAB, 0xAF, 0xF4, 0xF9})));
                if (ssangsiot) {
                    jung = JUNG_A;
                } else {
                    jung = v;
                    p += CellCount(JungBrl[v]);
                }
                jong = IsJong(src.From(p));
                done = true;
            } else if (IsYakja2(src.From(q), info) < 0) {
                jung = JUNG_A;
                jong = IsJong(src.From(p));
                done = true;
            }
            // Otherwise the consonant is the initial of the vowel-and-final abbreviation.
        }
    }
    if (done) {
        *syl = {cho, jung, jong};
        return static_cast<int>(p) + AddChoJungJong(src.From(p), des, cho, jung, jong);
    }

    if (cho < 0) {
        cho = IsCho(src);
        if (cho >= 0) {
            p = CellCount(ChoBrl[cho]);
        } else if (!abbreviations && src[0] == kPlainIeung) {
            cho = CHO_NG;
            p = 1;
        }
    }

    short yakJong = -1;  // the final of a vowel-and-final abbreviation
    const short yak2 = IsYakja2(src.From(p), info);
    if (yak2 >= 0) {
        jung = Yakja2_JungJong[yak2][0];
        yakJong = Yakja2_JungJong[yak2][1];
        p += CellCount(Yakja2Brl[yak2]);
    } else if (const short v = IsJung(src.From(p)); v >= 0) {
        jung = v;
        p += CellCount(JungBrl[v]);
    }
    if (jung >= 0 && cho < 0) cho = CHO_NG;

    const short found = IsJong(src.From(p));
    jong = yakJong >= 0 ? JongSerch(yakJong, found > 0 ? found : -1) : found;

    if (cho < 0 && jung < 0 && jong == 0) return 0;
    if (jung < 0 && (cho < 0 || jong == 0)) {
        // A consonant standing alone: an initial without vowel or final, or a final where a
        // syllable should start.
        return ReadLetter(src, des, info);
    }

    const int finalCells = AddChoJungJong(src.From(p), des, cho, jung, jong);
    if (jung < 0) return static_cast<int>(p) + finalCells;  // the letters of initial and final
    *syl = {cho, jung, jong};
    if (yakJong < 0) return static_cast<int>(p) + finalCells;
    // The abbreviation's cells hold its final. A final cell after it that merges into a new
    // final (열 and ㅁ: 엶, 언 and ㅎ: 얺 …) is part of the syllable and consumed; one that does
    // not merge is left to be read on its own.
    const int added =
        CellCount(RevHanTrans::JongBrl[jong]) - CellCount(RevHanTrans::JongBrl[yakJong]);
    return static_cast<int>(p) + (jong != yakJong && added > 0 ? added : 0);
}

int CRevTransHan::TransHangle(const CByteReader& src, CByteWriter& des, passinfo* info) {
    Syllable syl;
    size_t i = 0;
    while (IsHangulCell(src[i]) && !des.full()) {
        info->prevcho = syl.cho;
        info->prevjung = syl.jung;
        info->prevjong = syl.jong;

        const BYTE c = src[i];
        // The English sign belongs to no table: it switches the mode and ends the run.
        if (c == kEnglishSign) {
            info->locmode = 0;
            break;
        }
        const CByteReader here = src.From(i);
        size_t n = 0;

        if (const short w = MatchRow(here, yak, HAN_YAKWORD_ROWS); w >= 0) {
            des.PutString(YakWord[w]);
            n = 2;
            syl = Syllable();
        } else if (unsigned long next = i; ExceptProcess(src, des, &next, info)) {
            n = next - i;
            syl = Syllable();
        } else if (c == BRL_VOWEL_SEPARATOR &&
                   ((src[i + 1] == kYe && info->prevjung != -1 && info->prevjong <= 0) ||
                    (src[i + 1] == 0xF2 &&
                     OneOf(src[static_cast<ptrdiff_t>(i) - 1], {0xF6, 0xED})))) {
            // Before 예 after a syllable without final, before 애 after ㅘ or ㅜ.
            n = 1;
            syl = Syllable();
        } else if (const short s = IsCho(here); OneOf(s, {CHO_S, CHO_SS, CHO_J, CHO_JJ, CHO_CH}) &&
                                                here[CellCount(ChoBrl[s])] == kYeong) {
            // 성 썽 정 쩡 청: the cell of 영 after these reads ㅓ ㅇ.
            PutSyllable(des, s, JUNG_EO, JONG_NG);
            n = static_cast<size_t>(CellCount(ChoBrl[s])) + 1;
            syl = Syllable();
        } else {
            n = static_cast<size_t>(ReadSyllable(here, des, info, &syl));
            if (n == 0) break;
        }
        if (des.full()) break;  // the text of these cells did not fit: they stay unread
        i += n;
    }
    if (i > 0) {
        info->prevproc = PREV_HANGUL;
        info->locmode = 1;
        info->prevchar = static_cast<int8_t>(src[i - 1]);
    }
    return static_cast<int>(i);
}
