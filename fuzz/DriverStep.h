// The English and Hangul fuzz targets call one translator of a driver at a time, as the
// driver does: the whole source and output in view, a state that carries from call to call, and
// the position handed on by what the call consumed. The option bytes pick the state the first
// call finds.
#ifndef BRAILLE_FUZZ_DRIVERSTEP_H
#define BRAILLE_FUZZ_DRIVERSTEP_H

#include <cstring>
#include <vector>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "FuzzInput.h"
#include "RevTransMain.h"
#include "Transmain.h"

// The state before the first call, and the output written before it: 9 option bytes and up to
// 31 bytes of output.
struct StepSetup {
    explicit StepSetup(FuzzInput& in) {
        grade = in.Pick(3);
        const uint8_t opts = in.Byte();
        edit = (opts & 1) != 0;
        qwerty = (opts & 2) != 0;
        yakja = (opts & 4) == 0;
        labeler = (opts & 8) != 0;
        saveBuffer = (opts & 16) != 0;
        locmode = (opts & 32) ? 0 : 1;
        glomode = (opts & 64) ? 0 : 1;
        prevproc = static_cast<int8_t>(in.Pick(6));
        prevchar = static_cast<int8_t>(in.Byte());
        flags = in.Byte() & 0x7F;
        outSize = in.Size();
        const size_t prefill = in.Pick(32);
        for (size_t k = 0; k < prefill; ++k) before.push_back(in.Byte());
    }
    void Apply(passinfo& info) const {
        info.prevproc = prevproc;
        info.prevchar = prevchar;
        info.locmode = locmode;
        info.glomode = glomode;
        info.flags = flags;
    }

    unsigned grade;
    bool edit, qwerty, yakja, labeler, saveBuffer;
    int8_t locmode, glomode, prevproc, prevchar;
    int flags;
    SizeChoice outSize{0, 0};
    std::vector<uint8_t> before;
};

// Runs step over src (n bytes, nothing after them) with the forward driver's context. step
// returns the translator's result; a position it declines is skipped as the driver's undefined
// mark would skip it.
template <class Step>
void ForwardSteps(CTransmain& m, const StepSetup& setup, const uint8_t* text, size_t n, Step step) {
    m.SetOption(setup.grade);
    m.SetEditBrl(setup.edit ? 1 : 0);
    m.m_bQWERTYDevice = setup.qwerty;
    m.m_bYakja = setup.yakja;
    m.m_bLabelerModeStart = setup.labeler;
    m.inittrans(&m.m_info);
    setup.Apply(m.m_info);

    Block src(text, n, false);
    const CByteReader whole(src.data(), n);
    Block out(setup.outSize.Of(16 * n + setup.before.size() + 1), kUntouched);
    CByteWriter des(out.data(), out.size());
    des.Put(setup.before.data(), setup.before.size());
    m.prevSrcChars = whole;
    m.prevDesChars = &des;
    for (size_t i = 0; i < n && !des.full();) {
        m.srccount = m.descount = 0;
        m.prevSrcIndex = static_cast<int>(i);
        m.prevDesIndex = static_cast<int>(des.size());
        const size_t written = des.size();
        const unsigned long ret = step(whole.From(i), des, &m.m_info);
        FUZZ_CHECK(m.srccount <= n - i);
        if (!des.full()) FUZZ_CHECK(m.descount == des.size() - written);
        const bool taken = ret != 0 && m.srccount > 0;
        i += taken ? m.srccount : (whole[i] >= 0x80 && i + 1 < n ? 2 : 1);
    }
    m.prevSrcChars = CByteReader();
    m.prevDesChars = nullptr;
    if (out.size() > 0) FUZZ_CHECK(std::memchr(out.data(), 0, out.size()) != nullptr);
}

// The same with the backward driver's context; step returns the input bytes consumed.
template <class Step>
void BackwardSteps(CRevTransMain& m, const StepSetup& setup, const uint8_t* code, size_t n,
                   Step step) {
    m.SetRevTransOption(setup.grade);
    m.SetDeviceQWERTY(setup.qwerty);
    m.SetSaveBufferMode(setup.saveBuffer);
    m.info.bMath = m.info.bUndefinedChar = false;
    setup.Apply(m.info);

    Block src(code, n, false);
    const CByteReader whole(src.data(), n);
    Block out(setup.outSize.Of(11 * n + setup.before.size() + 1), kUntouched);
    CByteWriter des(out.data(), out.size());
    des.Put(setup.before.data(), setup.before.size());
    m.prevSrcChars = whole;
    m.prevDesChars = &des;
    for (size_t i = 0; i < n && !des.full();) {
        m.prevSrcIndex = static_cast<int>(i);
        m.prevDesIndex = static_cast<int>(des.size());
        const int used = step(whole.From(i), des, &m.info);
        FUZZ_CHECK(used >= 0 && static_cast<size_t>(used) <= n - i);
        i += used > 0 ? static_cast<size_t>(used) : 1;
    }
    m.prevSrcChars = CByteReader();
    m.prevDesChars = nullptr;
    if (out.size() > 0) FUZZ_CHECK(std::memchr(out.data(), 0, out.size()) != nullptr);
}

#endif  // BRAILLE_FUZZ_DRIVERSTEP_H
