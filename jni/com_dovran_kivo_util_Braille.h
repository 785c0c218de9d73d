// Native methods of the Java class com.dovran.kivo.util.Braille, bound by the VM by their
// symbol names, and the library's JNI_OnLoad.
#ifndef BRAILLE_JNI_COM_DOVRAN_KIVO_UTIL_BRAILLE_H
#define BRAILLE_JNI_COM_DOVRAN_KIVO_UTIL_BRAILLE_H

#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

// The environment of the thread that loaded the library; kept, not used.
extern JNIEnv* env_global;

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// static void open()
JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_open(JNIEnv* env, jclass cls);
// static void close()
JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_close(JNIEnv* env, jclass cls);
// static void setGrade(int grade)
JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setGrade(JNIEnv* env, jclass cls,
                                                                  jint grade);
// static void setFormatter(boolean formatter)
JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setFormatter(JNIEnv* env, jclass cls,
                                                                      jboolean formatter);
// static void setCellCount(int cellcount)
JNIEXPORT void JNICALL Java_com_dovran_kivo_util_Braille_setCellCount(JNIEnv* env, jclass cls,
                                                                      jint cellcount);
// static String getRevision()
JNIEXPORT jstring JNICALL Java_com_dovran_kivo_util_Braille_getRevision(JNIEnv* env, jclass cls);
// static int setLogLevel(int level): braille_set_log_level, for hosts without native code of
// their own
JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_setLogLevel(JNIEnv* env, jclass cls,
                                                                     jint level);
// static int transForward(String input, byte[] output, int outputLength)
JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForward(JNIEnv* env, jclass cls,
                                                                      jstring input,
                                                                      jbyteArray output,
                                                                      jint outputLength);
// static int transBackward(byte[] input, byte[] output, int outputLength)
JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transBackward(JNIEnv* env, jclass cls,
                                                                       jbyteArray input,
                                                                       jbyteArray output,
                                                                       jint outputLength);
// static int transForwardReadDisplay(byte[] input, byte[] output, int outputLength)
JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForwardReadDisplay(
    JNIEnv* env, jclass cls, jbyteArray input, jbyteArray output, jint outputLength);
// static int transForwardReadWordwrap(byte[] input, byte[] output, int outputLength)
JNIEXPORT jint JNICALL Java_com_dovran_kivo_util_Braille_transForwardReadWordwrap(
    JNIEnv* env, jclass cls, jbyteArray input, jbyteArray output, jint outputLength);

#ifdef __cplusplus
}
#endif

#endif  // BRAILLE_JNI_COM_DOVRAN_KIVO_UTIL_BRAILLE_H
