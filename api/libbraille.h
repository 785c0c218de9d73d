/* libbraille's reentrant interface: translation handles that hosts may use from many threads.
 *
 * Each handle owns a translator of its own with its own options. Different handles may be used
 * from different threads at the same time; one handle is used by one thread at a time (only
 * braille_stop may be called on it from another thread). The functions of brailleWrapper.h keep
 * working beside this interface on the library's one global translator.
 *
 * Texts are UTF-8; braille code is the library's byte format (one byte per cell or marker, as
 * Braille_TransForward writes it); display text is braille ASCII, one byte per display cell.
 *
 * Every function that produces a result takes its input as a pointer and a length in bytes
 * (BRAILLE_NUL_TERMINATED: up to the first zero byte) and an output buffer of `size` bytes, and
 * works as snprintf does: it writes at most size - 1 bytes of the result and a terminating zero
 * (nothing when size is 0, and then out may be null), and returns the length of the whole
 * result, not counting the zero. A result was cut exactly when the return value is >= size, so
 * two calls size any buffer:
 *
 *     int n = braille_forward(h, text, len, NULL, 0);
 *     if (n >= 0) { code = malloc(n + 1); braille_forward(h, text, len, code, n + 1); }
 *
 * Errors are negative (BRAILLE_E*) and leave the output buffer unchanged.
 *
 * C linkage; exported by these names. The header compiles as C too. */
#ifndef LIBBRAILLE_H
#define LIBBRAILLE_H

#include <stddef.h>

#include "BrailleExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A translation handle. */
typedef struct braille braille_t;

/* The input length that stands for "up to the first zero byte". */
#define BRAILLE_NUL_TERMINATED ((size_t)-1)

/* Error results. */
#define BRAILLE_EINVAL                                                                       \
    (-1)                    /* a null handle, a null pointer with a non-zero length or size, \
                             * or an option value out of range */
#define BRAILLE_ETEXT (-2)  /* the text is not well-formed UTF-8 or holds a zero byte */
#define BRAILLE_ECODE (-3)  /* the braille code holds a zero byte */
#define BRAILLE_ENOMEM (-4) /* out of memory */
#define BRAILLE_ETOOBIG                                                                       \
    (-5)                      /* the input or its result is too long (over INT_MAX bytes); an \
                               * input length past the limits is refused before a byte is read */
#define BRAILLE_ESTOPPED (-6) /* braille_stop stopped the call */
#define BRAILLE_ECELLS (-7)   /* the cells hold a character that is no cell */

/* Languages of braille_read_cells. */
#define BRAILLE_LANG_AUTO 0    /* by the signs and the evidence of the cells */
#define BRAILLE_LANG_KOREAN 1  /* Korean, with English where its signs mark it */
#define BRAILLE_LANG_ENGLISH 2 /* English, with Korean where English signs mark it */

/* braille_positions: count cells in braille_wrap's lines instead of braille_display's text. */
#define BRAILLE_POSITIONS_WRAPPED 1

/* Priorities of the library's log lines, as Android's log numbers them. */
#define BRAILLE_LOG_VERBOSE 2
#define BRAILLE_LOG_DEBUG 3
#define BRAILLE_LOG_INFO 4
#define BRAILLE_LOG_WARN 5
#define BRAILLE_LOG_ERROR 6
#define BRAILLE_LOG_SILENT 8

/* The least priority of the log lines the library writes: to Android's log (liblog) where it
 * was built with it, else to standard error. Lines of a lower priority are dropped. The
 * threshold is process-wide, for handles and the plain functions alike, and may be set from any
 * thread. The library writes only information lines at present: three for each Hanja it shows.
 * The threshold starts at BRAILLE_LOG_INFO, which writes every line, where the library logs
 * through liblog (the device), and at BRAILLE_LOG_WARN, which keeps the information lines out,
 * where it writes to standard error (a desktop build); BRAILLE_LOG_SILENT writes nothing.
 * Returns the threshold before, or BRAILLE_EINVAL (leaving it unchanged) for a level outside
 * BRAILLE_LOG_VERBOSE ... BRAILLE_LOG_SILENT. Needs no handle. */
BRAILLE_API int braille_set_log_level(int level);

/* The library's version, "MAJOR.MINOR.PATCH" (a static string). */
BRAILLE_API const char* braille_version(void);

/* A new handle with the default options: contracted braille (grade 1), 32 cells, formatter off.
 * Null when out of memory. */
BRAILLE_API braille_t* braille_new(void);
/* Frees the handle; a null handle is ignored. */
BRAILLE_API void braille_free(braille_t* b);

/* 0 uncontracted, 1 contracted, 2 Latin letters copied as they are. 0, or BRAILLE_EINVAL for
 * another grade (the grade is then unchanged). */
BRAILLE_API int braille_set_grade(braille_t* b, int grade);
/* Cells of a display line for braille_wrap, at least 1. 0, or BRAILLE_EINVAL. */
BRAILLE_API int braille_set_cells(braille_t* b, int cells);
/* The formatter option of Braille_SetFormatter: 0 off (the default), 1 on. Kept for hosts that
 * set it; no translation rule reads it at present. 0, or BRAILLE_EINVAL. */
BRAILLE_API int braille_set_formatter(braille_t* b, int on);

/* Stops the call running on the handle in another thread. braille_forward, braille_backward,
 * braille_display, braille_wrap, braille_read_cells and braille_positions take a stop: the call that runs when
 * braille_stop is made returns BRAILLE_ESTOPPED soon after (it looks at the request every few
 * kilobytes of its work: a few milliseconds at most on a desktop processor), whatever stage
 * it is in,
 * leaving the output buffer unchanged (braille_positions may have filled part of its maps).
 * A stop reaches that call only: one made while no call runs, or that arrives once the call
 * has its whole result, does nothing and is not kept for the next call, and a call that a stop
 * did not reach gives its whole result. A null handle is ignored; any thread may call it. */
BRAILLE_API void braille_stop(braille_t* b);

/* UTF-8 text -> braille code. The code never holds a zero byte. A leading byte-order mark is
 * dropped and conjoining jamo (decomposed Hangul) are composed; a character that code page 949
 * lacks is written as its Unicode decomposition without the marks where all of that is in code
 * page 949 (é as e, ﬁ as fi), and any other (an emoji, say) is one blank cell, which reads back
 * as a space. A text of more than 134,217,727 characters is BRAILLE_ETOOBIG; a len above four
 * times that is refused before the text is read. */
BRAILLE_API int braille_forward(braille_t* b, const char* text, size_t len, unsigned char* out,
                                size_t size);
/* Braille code -> UTF-8 text. Codes whose text has no Unicode form give U+FFFD. Code of more
 * than 536,870,911 bytes (as for braille_display and braille_wrap) is BRAILLE_ETOOBIG, refused
 * before it is read. */
BRAILLE_API int braille_backward(braille_t* b, const unsigned char* code, size_t len, char* out,
                                 size_t size);
/* Braille code -> display text: braille ASCII, one byte per display cell (letters in lower
 * case, but at grade 2 Latin letters and digits as they were copied), control bytes of the code
 * kept. Each call reads its code on its own: a mathematics
 * passage or undefined-cell block does not carry over to the next call. */
BRAILLE_API int braille_display(braille_t* b, const unsigned char* code, size_t len, char* out,
                                size_t size);
/* Braille code -> the display lines of braille_set_cells cells, each ended by "\r\n": the
 * display text of braille_display, broken at blanks (a word longer than a line is cut), with
 * the signs each line needs of its own. A line keeps the blank it breaks at, which may stand one
 * cell past the count, and a line of one unit that needs more cells than the count (a sign and
 * its letter or digit) is not cut. A line break at the end of the code is ignored; empty
 * code gives no line. */
BRAILLE_API int braille_wrap(braille_t* b, const unsigned char* code, size_t len, char* out,
                             size_t size);

/* Display text -> Unicode braille (UTF-8): each byte 0x20-0x7E becomes its six-dot pattern
 * U+2800-U+283F (a blank is U+2800, either case of a letter the same pattern), the separator
 * byte 0x7F becomes U+28C0 (dots 7 and 8, which a six-dot display leaves empty), control bytes
 * stay as they are, and any other byte (which no display text holds) becomes U+FFFD. One
 * character per byte, so display positions stay character positions. Needs no handle. */
BRAILLE_API int braille_to_unicode(const char* display, size_t len, char* out, size_t size);

/* Display cells -> UTF-8 text: what a braille display, a braille keyboard or a braille file
 * holds, read back at the handle's grade. The cells are UTF-8: six-dot patterns U+2800-U+283F,
 * braille ASCII 0x20-0x5F in either case (letters and 0x40, 0x5B-0x5E the same as their small
 * forms 0x60-0x7E), and the separator of braille_display (the byte 0x7F or U+28C0); the two
 * forms may be mixed. Control bytes are kept as they are, and each line (ended by "\n" or
 * "\r\n", which are kept) is read on its own.
 *
 * language says how a line that no English start sign marks is read: BRAILLE_LANG_KOREAN,
 * BRAILLE_LANG_ENGLISH, or BRAILLE_LANG_AUTO, which reads each line both ways and keeps, of the
 * readings that forward translation and braille_display turn back into the same cells, the one
 * that looks most like real text, or where none does the one its cells speak for
 * (docs/cells.md tells how). Cells are lossy: a reading is a text that shows those cells, which
 * may differ from the text that was written (spaces a display cannot show, marks that share
 * their cells, Hanja shown by their reading). The byte 01 is dropped, as backward translation
 * drops it.
 *
 * BRAILLE_ECELLS for a character that is none of the above (another eight-dot pattern, a
 * letter of text, a zero byte), BRAILLE_ETEXT for input that is not well-formed UTF-8, and
 * BRAILLE_EINVAL for another language. The cells' limits are those of braille_forward's
 * text. */
BRAILLE_API int braille_read_cells(braille_t* b, const char* cells, size_t len, int language,
                                   char* out, size_t size);

/* Position maps of forward translation for cursor routing. For UTF-8 text of n characters
 * (code points), whose display text (braille_display of braille_forward of text) is m cells:
 * - cell_of_char[i], for each character i < n: the cell where the braille of character i
 *   starts. A character written together with others (a contraction) has the first cell of
 *   their braille; one that gives no cells has the cell where the next braille starts, m at
 *   the end.
 * - char_of_cell[j], for each cell j < m: the character whose braille cell j belongs to (signs
 *   that display reading adds belong to the character they stand before).
 * Both are non-decreasing. With BRAILLE_POSITIONS_WRAPPED in flags, cells are counted in the
 * output of braille_wrap instead, "\r\n" included; the line-break bytes have char_of_cell -1.
 * Either array may be null (with its count 0); each is filled up to its count (chars, cells).
 * Returns m, the cells the whole display needs, or an error; the text's limits are those of
 * braille_forward. */
BRAILLE_API int braille_positions(braille_t* b, const char* text, size_t len, int flags,
                                  int* cell_of_char, size_t chars, int* char_of_cell, size_t cells);

/* What braille_forward writes for a character that it cannot write as itself. */
#define BRAILLE_NOTE_BLANK 1      /* one blank cell: the character has no braille */
#define BRAILLE_NOTE_DECOMPOSED 2 /* its decomposition without the marks (é as e, ﬁ as fi) */

/* The longest text a note's written holds, with its terminating zero. */
#define BRAILLE_NOTE_WRITTEN_SIZE 16

/* A character of a text that forward translation writes as something else. */
typedef struct braille_note {
    size_t index;            /* the character's place in the text, counted in code points */
    unsigned long character; /* the character (its code point) */
    int kind;                /* BRAILLE_NOTE_* */
    char written[BRAILLE_NOTE_WRITTEN_SIZE]; /* what is translated in its place, UTF-8 with a
                                              * terminating zero: " " for a blank, else the
                                              * decomposition ("e", "fi") */
} braille_note_t;

/* The characters of UTF-8 text that braille_forward writes as something else: those that code
 * page 949 lacks, each written as its decomposition where it has one that code page 949 holds
 * (Unicode's spaces as a space among them), else as one blank (an emoji, U+FFFD). The notes
 * are in the order of the characters; a byte-order mark that starts the text (which forward
 * translation drops) and conjoining jamo (which it composes into syllables) have none. Needs no
 * handle: the notes hold at every grade. Long text may be taken a piece at a time: split before
 * a character that is no conjoining jamo (U+1100-U+11FF) and no U+FEFF, its pieces give the
 * notes of the whole, each piece's indexes counted from its own start.
 *
 * notes is filled up to count entries (notes may be null with count 0); the return value is the
 * number of all the notes, so a result was cut exactly when it is > count. BRAILLE_EINVAL for a
 * null notes with a count or a null text with a length, BRAILLE_ETEXT for text that is not
 * well-formed UTF-8 or holds a zero byte, BRAILLE_ETOOBIG past braille_forward's limits (a len
 * above them refused before the text is read), BRAILLE_ENOMEM; an error leaves notes
 * unchanged. */
BRAILLE_API int braille_forward_notes(const char* text, size_t len, braille_note_t* notes,
                                      size_t count);

/* Why braille_backward does not read a byte of braille code as it stands. */
#define BRAILLE_UNREAD_NO_CODE                                   \
    1 /* a byte that is no braille code: skipped (a byte of 0x80 \
       * or more with the byte after it) */
#define BRAILLE_UNREAD_NO_BLOCK                         \
    2 /* 0xD8 not followed by 0x84, which would open an \
       * undefined-cell block: skipped alone */
#define BRAILLE_UNREAD_IN_BLOCK                            \
    3 /* a byte of an undefined-cell block that is no cell \
       * (0x20-0x7E) and no marker: skipped */
#define BRAILLE_UNREAD_CUT_SHORT                                                                \
    4                                 /* an extension code 0xD6 with fewer than two bytes after \
                                       * it: what there is of its character is copied */
#define BRAILLE_UNREAD_STEPPED_OVER 5 /* a 0x01 where an item would start: skipped */
#define BRAILLE_UNREAD_NO_CHARACTER                         \
    6 /* an extension code whose two bytes are no KS C 5601 \
       * character: read as U+FFFD (a first byte below 0x80 \
       * as itself, its second paired with what follows) */

/* A place in braille code that backward translation does not read as written. */
typedef struct braille_unread {
    size_t pos;  /* the offset of the byte in the code */
    int kind;    /* BRAILLE_UNREAD_* */
    int skipped; /* the bytes from pos that the reading leaves out: 1, or 2 for a byte of
                  * BRAILLE_UNREAD_NO_CODE that has a byte after it; 0 for the kinds that are
                  * read, though not as a character (CUT_SHORT, NO_CHARACTER) */
} braille_unread_t;

/* The bytes of braille code that braille_backward skips or cannot turn into a character, found
 * as its reading steps through the code item by item, in the order of the code. What a
 * translator drops inside an item it reads (a lone indicator cell, say) is not looked for.
 * Needs no handle: the reading steps alike at every grade.
 *
 * found is filled up to count entries (found may be null with count 0); the return value is the
 * number of all the places, so a result was cut exactly when it is > count. BRAILLE_EINVAL for
 * a null found with a count or a null code with a length, BRAILLE_ECODE for code that holds a
 * zero byte, BRAILLE_ETOOBIG past braille_backward's limit (refused before the code is read),
 * BRAILLE_ENOMEM; an error leaves found unchanged. */
BRAILLE_API int braille_unread_bytes(const unsigned char* code, size_t len, braille_unread_t* found,
                                     size_t count);

#ifdef __cplusplus
}
#endif

#endif /* LIBBRAILLE_H */
