/* BRAILLE_API marks the functions that libbraille.so exports; the library is built with hidden
 * visibility, so every other name stays inside it. The header compiles as C too. */
#ifndef BRAILLE_ENGINE_UTILS_BRAILLEEXPORT_H
#define BRAILLE_ENGINE_UTILS_BRAILLEEXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define BRAILLE_API __attribute__((visibility("default")))
#else
#define BRAILLE_API
#endif

#endif /* BRAILLE_ENGINE_UTILS_BRAILLEEXPORT_H */
