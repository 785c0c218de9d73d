#include "TransHan.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Ksc5601Tables.h"
#include "Transmain.h"
#include "utf8Decoder.h"

namespace {

constexpr BYTE kYeSeparatedCell = 0xAD;  // ㅖ after ㄴ ㅈ ㅉ ㅌ, and standing alone
constexpr BYTE kPlainIeung = 0xE7;       // initial ㅇ on a QWERTY device in grade 2

bool OneOf(int v, std::initializer_list<int> set) {
    for (int s : set) {
        if (v == s) return true;
    }
    return false;
}

// The cells are passed as a C string, so a table row ends at its first zero byte and cannot hold a
// zero cell.
void PutCells(CByteWriter& des, const BYTE* cells) {
    des.PutString(reinterpret_cast<const char*>(cells));
}

// Whether the run goes on with the character at o. A lead byte whose trail would be the end
// of the text does not: the character is incomplete.
bool IsRunCharacter(const CByteReader& src, size_t o) {
    const BYTE lead = src[o], trail = src[o + 1];
    if (lead == 0 || trail == 0) return false;
    if (lead == 0xA4) return trail < 0xD4;  // not the filler or the archaic jamo
    return IsHangulLeadByte(lead) || CTransHan::IsUniHan(src.From(o));
}

}  // namespace

int CTransHan::FindChoSungExt(BYTE trail) {
    for (int k = 0; k < HAN_CHO_COUNT; ++k) {
        if (ChoSungExtTbl[k] == trail) return k;
    }
    return -1;
}

bool CTransHan::QwertyGrade2(const passinfo* info) const {
    return NewTransmain->m_bQWERTYDevice && info->grade == 2;
}

unsigned long CTransHan::transhangul(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const size_t start = des.size();
    Cho = Jung = Jong = preCho = preJung = preJong = nextCho = nextJung = nextJong = -1;
    const bool afterNumber = info->prevproc == PREV_NUMBER;
    const bool edit = NewTransmain->GetEditBrl() != 0;
    const bool plain = QwertyGrade2(info);

    // An initial consonant marked by the extension byte: the jamo standing alone.
    if (src[0] == BRL_EXTENSION && src[1] == 0xA4 && NewTransmain->m_bJamoEscape) {
        const int k = FindChoSungExt(src[2]);
        if (k >= 0) {
            des.Put(BRL_JAMO_INDICATOR);
            PutCells(des, ChoBrl[k]);
            NewTransmain->srccount = 3;
            NewTransmain->descount = des.size() - start;
            return 3;
        }
    }

    size_t o = 0;
    // A full output (or a stop, which fills it) ends the run: the driver drops the step.
    while (IsRunCharacter(src, o) && !des.full()) {
        NewTransmain->LogPosition(src.From(o), des.size());
        if (info->locmode == 0) {
            TransMode(src, des, info);
            if (!edit && info->prevproc == PREV_ENGLISH) des.Put('4');
        }
        if (info->prevproc == PREV_PUNCT) {
            if (info->prevchar == '%') {
                des.Put(BRL_BLANK);
                info->prevproc = PREV_HANGUL;
            } else if (info->prevchar == '+') {
                if (NewTransmain->IsPrevHangle(false) || NewTransmain->IsPrevEnglish())
                    des.Put(BRL_SEPARATOR);
                info->prevproc = PREV_HANGUL;
            }
        }
        const CByteReader here = src.From(o);

        if (o == 0 &&
            (!NewTransmain->m_bQWERTYDevice || (info->grade != 2 && NewTransmain->m_bYakja))) {
            if (const int n = yaksearch(here, des)) {
                o += static_cast<size_t>(n);
                continue;
            }
        }
        if (!plain && ExceptProcess(here, des)) {
            o += 2;
            continue;
        }

        preCho = Cho;
        preJung = Jung;
        preJong = Jong;
        if (!HanDiv(here, Cho, Jung, Jong)) {
            JamoSerch(here, des, info);
            o += 2;
            continue;
        }
        HanDiv(src.From(o + 2), nextCho, nextJung, nextJong);

        bool noAbbrev = false;
        const bool afterDigit = IsAsciiDigit(BYTE(info->prevchar));
        if (o == 0 && afterNumber) {
            // Cells of these initials read as digits: keep them apart from the number.
            if (OneOf(Cho, {CHO_N, CHO_D, CHO_M, CHO_K, CHO_T, CHO_P, CHO_H})) {
                if (!edit)
                    des.Put(BRL_BLANK);
                else if (info->prevchar == '-')
                    noAbbrev = Jung == JUNG_A;
                else if (afterDigit)
                    des.Put(BRL_SEPARATOR);
            }
            if (Cho == CHO_NG && Jung == JUNG_U && Jong == JONG_N && afterDigit)
                des.Put(BRL_SEPARATOR);
        } else if (!plain && preJung != -1 && preJong <= 0 && Cho == CHO_NG &&
                   (Jung == JUNG_YE ||
                    (Jung == JUNG_AE && OneOf(preJung, {JUNG_YA, JUNG_WA, JUNG_U, JUNG_WEO})))) {
            des.Put(BRL_VOWEL_SEPARATOR);
        }

        noAbbrev = noAbbrev ||
                   (nextCho == CHO_NG && Jung == JUNG_A && Jong == JONG_NONE &&
                    OneOf(Cho, {CHO_N, CHO_D, CHO_DD, CHO_M, CHO_B, CHO_BB, CHO_J, CHO_JJ, CHO_K,
                                CHO_T, CHO_P, CHO_H})) ||
                   (Jung == JUNG_EO && Jong == JONG_NG) ||
                   (edit && Jung == JUNG_A && Jong == JONG_SS &&
                    OneOf(Cho, {CHO_D, CHO_M, CHO_B, CHO_K, CHO_P, CHO_H}));
        WriteSyllable(des, noAbbrev, plain);
        o += 2;
    }

    if (o > 0) {
        info->prevproc = PREV_HANGUL;
        info->locmode = 1;
        info->prevchar = static_cast<int8_t>(0xFF);
    }
    NewTransmain->srccount = o;
    NewTransmain->descount = des.size() - start;
    return o;
}

// Writes the syllable held in Cho, Jung and Jong, which index the cell tables directly, so it may
// be called only after HanDiv has succeeded. noAbbrev spells out this one syllable; plain does so
// for all of them and also writes the initial ㅇ.
void CTransHan::WriteSyllable(CByteWriter& des, bool noAbbrev, bool plain) const {
    const bool sibilant = OneOf(Cho, {CHO_S, CHO_SS, CHO_J, CHO_JJ, CHO_CH});
    // 성 썽 정 쩡 청: the initial and the cell of 영.
    if (sibilant && Jung == JUNG_EO && Jong == JONG_NG) {
        PutCells(des, ChoBrl[Cho]);
        if (plain) {
            PutCells(des, JungBrl[JUNG_EO]);
            PutCells(des, JongBrl[JONG_NG]);
        } else {
            PutCells(des, Yakja2Brl[HAN_YAKJA2_YEONG]);
        }
        return;
    }
    // Initial ㅇ is silent and normally leaves no cell: 아 comes out as its vowel alone.
    auto initial = [&] {
        if (Cho != CHO_NG)
            PutCells(des, ChoBrl[Cho]);
        else if (plain)
            des.Put(kPlainIeung);
    };
    // One row stands for initial and ㅏ together. The result of YakSerch1 is used as an index
    // without a test for -1, so Yakja1_ChoJung must have a row for every initial except ㄹ, ㅇ and
    // ㅊ.
    const bool yakja1 = Jung == JUNG_A && !OneOf(Cho, {CHO_R, CHO_NG, CHO_CH});

    if (Jong == JONG_NONE) {
        if (Cho == CHO_NG || noAbbrev || plain) {
            initial();
            PutCells(des, JungBrl[Jung]);
        } else if (yakja1) {
            PutCells(des, Yakja1Brl[YakSerch1()]);
        } else {
            PutCells(des, ChoBrl[Cho]);
            if (Jung == JUNG_YE && OneOf(Cho, {CHO_N, CHO_J, CHO_JJ, CHO_T}))
                des.Put(kYeSeparatedCell);
            else
                PutCells(des, JungBrl[Jung]);
        }
        return;
    }

    if (noAbbrev || plain) {
        initial();
        PutCells(des, JungBrl[Jung]);
        PutCells(des, JongBrl[Jong]);
    } else if (yakja1) {
        PutCells(des, Yakja1Brl[YakSerch1()]);
        PutCells(des, JongBrl[Jong]);
    } else {
        const int row = YakSerch2();
        initial();
        // After these initials the cell of 영 already means ㅓㅇ, as in 성, so 셩 has to be spelled out
        // to stay distinct.
        if (row < 0 || (row == HAN_YAKJA2_YEONG && sibilant)) {
            PutCells(des, JungBrl[Jung]);
            PutCells(des, JongBrl[Jong]);
        } else {
            PutCells(des, Yakja2Brl[row]);
        }
    }
}

// The first row that is a prefix of the text wins, whatever follows it. A word that begins with
// another word of the table must therefore stand before it.
int CTransHan::yaksearch(const CByteReader& src, CByteWriter& des) {
    for (int k = 0; k < HAN_YAKWORD_ROWS; ++k) {
        const size_t n = std::strlen(YakWord[k]);
        if (src.StartsWith(0, YakWord[k], n)) {
            PutCells(des, yak[k]);
            return static_cast<int>(n);
        }
    }
    return 0;
}

BOOL CTransHan::ExceptProcess(const CByteReader& src, CByteWriter& des) {
    static const struct {
        BYTE lead, trail;
        // At most three cells are filled; the remaining zero ends the string for PutCells.
        BYTE cells[4];
    } kExceptions[] = {
        {0xB0, 0xCD, {0xDF, 0xF3}},        // 것
        {0xB2, 0xAF, {0xAC, 0xDF, 0xF3}},  // 껏
        {0x90, 0xAC, {0xE5, 0xB2}},        // 맟
    };
    for (const auto& e : kExceptions) {
        if (src[0] == e.lead && src[1] == e.trail) {
            PutCells(des, e.cells);
            return true;
        }
    }
    return false;
}

// Consonants are looked up as finals first and written in the final form behind the indicator. ㄸ,
// ㅃ and ㅉ are never finals and fall through to the initials; vowels come last. In plain mode a
// consonant that can be an initial takes its initial form without the indicator, while a cluster
// such as ㄳ still needs it.
void CTransHan::JamoSerch(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const bool plain = QwertyGrade2(info);
    const BYTE lead = src[0], trail = src[1];
    const int cho = FindHanJamo(ChoSungTbl, HAN_CHO_COUNT, lead, trail);
    const int jong = FindHanJamo(JongSungTbl, HAN_JONG_COUNT, lead, trail, 1);
    if (jong > 0) {
        if (plain && cho >= 0) {
            PutCells(des, ChoBrl[cho]);
        } else {
            des.Put(BRL_JAMO_INDICATOR);
            PutCells(des, JongBrl[jong]);
        }
    } else if (cho >= 0) {
        PutCells(des, plain ? ChoBrl[cho] : ConsonantBrl[cho]);
    } else {
        const int jung = FindHanJamo(JungSungTbl, HAN_JUNG_COUNT, lead, trail);
        // Nothing is written for a character in none of the tables; the caller steps over its two
        // bytes all the same.
        if (jung < 0) return;
        des.Put(BRL_JAMO_INDICATOR);
        if (jung == JUNG_YE && !NewTransmain->m_bQWERTYDevice)
            des.Put(kYeSeparatedCell);
        else
            PutCells(des, JungBrl[jung]);
    }
}

int CTransHan::YakSerch1() const {
    if (Jung != JUNG_A) return -1;
    for (int k = 0; k < HAN_YAKJA1_ROWS; ++k) {
        if (Yakja1_ChoJung[k][0] == Cho) return k;
    }
    return -1;
}

// The initial is not compared, so one row serves every initial with that vowel and final.
int CTransHan::YakSerch2() const {
    for (int k = 0; k < HAN_YAKJA2_ROWS; ++k) {
        if (Yakja2_JungJong[k][0] == Jung && Yakja2_JungJong[k][1] == Jong) return k;
    }
    return -1;
}

unsigned long CTransHan::TransMode(const CByteReader& src, CByteWriter& des, passinfo* info) {
    return NewTransmain->TransMode(src, des, info);
}

// --- Decomposition ---------------------------------------------------------------------------

BOOL CTransHan::HanDiv(const CByteReader& src, int& Cho, int& Jung, int& Jong) {
    // The parameters hide the members of the same name; transhangul passes the members themselves.
    // Clearing them first makes a failed call leave -1 in all three.
    Cho = Jung = Jong = -1;
    const unsigned u = KscMainCodePoint(unsigned(src[0]) << 8 | src[1]);
    if (!IsHanUniCode(static_cast<unsigned short>(u))) return false;
    const unsigned n = u - UniCodeHangeulBase;
    // Syllables are ordered by initial, then vowel, then final, with 21 * 28 = 588 per initial.
    // For 한, U+D55C, n is 10588, which gives initial 18, vowel 0 and final 4.
    Cho = static_cast<int>(n / 588);
    Jung = static_cast<int>(n % 588 / 28);
    Jong = static_cast<int>(n % 28);
    return true;
}

BOOL CTransHan::HanDivPas(const CByteReader& src, int& Cho, int& Jung, int& Jong) {
    if (src.size() > 2) {
        Cho = Jung = Jong = -1;
        return false;
    }
    return HanDiv(src, Cho, Jung, Jong);
}

std::u16string CTransHan::ConvertUni(const CByteReader& src) {
    std::u16string out;
    unsigned char* utf8 = nullptr;
    int len = 0;
    // The UTF-8 buffer belongs to this function and is freed on both paths. A failed conversion
    // gives an empty string.
    if (src.empty() || encode_UTF8(src.data(), static_cast<int>(src.size()), &utf8, &len) != 0 ||
        !utf8) {
        std::free(utf8);
        return out;
    }
    // Code page 949 lies in the basic plane: forms of one to three bytes.
    for (int k = 0; k < len && utf8[k] != 0;) {
        const unsigned b = utf8[k];
        unsigned u = 0;
        int n = 1;
        if (b < 0x80) {
            u = b;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F;
            n = 3;
        } else {
            // A stray continuation byte or a four-byte lead becomes U+FFFD and uses up one byte.
            u = 0xFFFD;
        }
        for (int j = 1; j < n; ++j) {
            // A sequence cut off at the end is filled with zero bits rather than read past len.
            // For 가, EA B0 80, the value grows from 0x0A to 0x2B0 to 0xAC00.
            const unsigned c = k + j < len ? utf8[k + j] : 0;
            u = u << 6 | (c & 0x3F);
        }
        out.push_back(static_cast<char16_t>(u));
        k += n;
    }
    std::free(utf8);
    return out;
}

// --- Classes ---------------------------------------------------------------------------------

BOOL CTransHan::IsUniHan(const CByteReader& src) {
    return IsHanUniCode(
        static_cast<unsigned short>(KscMainCodePoint(unsigned(src[0]) << 8 | src[1])));
}

BOOL CTransHan::IsHanUniCode(unsigned short code) {
    return code >= UniCodeHangeulBase && code <= UniCodeHangeulLast;
}

BOOL CTransHan::ISHanJa(const CByteReader& src) {
    return src[0] >= 0xCA && src[0] <= 0xFD && src[1] >= 0xA1 && src[1] <= 0xFE;
}

BOOL CTransHan::ISHanJa2(const CByteReader& src) {
    if (src[0] != 0xFF) return false;
    const BYTE trail = src[1];
    if (trail >= 0x34 && trail < 0x9F) return true;
    if (trail == 0x9F) return src[2] < 0xA6;
    if (trail == 0xF9) return true;
    if (trail == 0xFA) return src[2] < 0x0C;
    return false;
}

BOOL CTransHan::CheckJamo(BYTE des) {
    // Only the first cell is compared, and double consonants and clusters are left out of the
    // list.
    for (int k : {JONG_G, JONG_N, JONG_D, JONG_L, JONG_M, JONG_B, JONG_S, JONG_NG, JONG_J, JONG_CH,
                  JONG_K, JONG_T, JONG_P, JONG_H}) {
        if (JongBrl[k][0] == des) return true;
    }
    return false;
}
