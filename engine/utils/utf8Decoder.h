// UTF-8 <-> KS C 5601 (code page 949) conversion. The header compiles as C too.
//
// Names are seen from UTF-8: encode_UTF8 produces UTF-8 from KS C 5601 text,
// decode_UTF8 consumes UTF-8 and produces KS C 5601 text. C linkage; exported.
#ifndef BRAILLE_ENGINE_UTILS_UTF8DECODER_H
#define BRAILLE_ENGINE_UTILS_UTF8DECODER_H

#include "BrailleExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// KS C 5601 text -> UTF-8. Reads at most szinstr bytes of instr and stops after a zero byte,
// which is copied and counted in *outlen. *outstr receives a new zero-terminated buffer from
// malloc (release it with free), on success and on failure alike; *outlen its length, not
// counting the added terminator. Unassigned main-band codes give C0 A0, unassigned Hanja-band
// codes E0 80 80. A lead byte in the last counted position pairs with a trail byte of 0;
// nothing past szinstr is read. Returns 0, or -1 on a code outside both bands (then the buffer
// is one zero byte and *outlen is 1). A null instr or szinstr <= 0 gives an empty buffer,
// *outlen 0 and 0; a null outstr or outlen gives -1 and allocates nothing. Out of memory gives
// -1 with *outstr null and *outlen 0.
BRAILLE_API int encode_UTF8(const unsigned char* instr, int szinstr, unsigned char** outstr,
                            int* outlen);

// UTF-8 -> KS C 5601 text. Reads at most inlen bytes of instr and stops after a zero byte,
// which is copied and counted. Zero-fills the szoutstr bytes of outstr, then writes the text
// and a closing zero. Returns the bytes written before the closing zero, or -1 as soon as the
// output reaches szoutstr bytes (what was written stays; nothing is written at or past
// outstr[szoutstr]). Unmappable input becomes spaces: one per byte of a two-byte form or of a
// broken or four-byte form, one per well-formed three-byte form. A sequence whose remaining
// bytes lie past inlen or at the zero byte counts as broken. A null outstr or szoutstr <= 0
// gives -1 and writes nothing; a null instr or inlen <= 0 gives empty text and 0.
BRAILLE_API int decode_UTF8(const unsigned char* instr, int inlen, char* outstr, int szoutstr);

// 1 when every lead byte of the zero-terminated str is followed by as many continuation bytes
// as it announces (forms of up to six bytes), else 0. Overlong forms and surrogates pass; the
// empty string gives 1, a null pointer 0.
BRAILLE_API int is_UTF8(const unsigned char* str);

// Kept for the interface; converts nothing and returns a null pointer.
BRAILLE_API char* UTF8toKSC5601(const char* str);

#ifdef __cplusplus
}
#endif

#endif  // BRAILLE_ENGINE_UTILS_UTF8DECODER_H
