# The library's sources, without the JNI layer: the native build and the WebAssembly build
# (web/) compile the same list.
get_filename_component(BRAILLE_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BRAILLE_LIBRARY_SOURCES
  ${BRAILLE_SOURCE_ROOT}/engine/utils/ByteIO.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/Decompositions.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/Ksc5601Tables.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/PlatformLog.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/StringUtils.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/Types.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/utils/utf8Decoder.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/BrailleCode.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/EngTable.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/HanTable.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/Translate.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/Transmain.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/TransHan.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/TransEng.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/TransNum.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/hb/Transpun.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/PunList.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevEngTable.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTranslate.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransMain.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransHan.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransEng.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransNum.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransPun.cpp
  ${BRAILLE_SOURCE_ROOT}/engine/rhb/RevTransReservation.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/BrailleTrans.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/BrailleTransMain.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/BrailleTransBuho.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/BrailleDisplay.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/KscText.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/ExtAscTable.cpp
  ${BRAILLE_SOURCE_ROOT}/wrapper/HanjaReadings.cpp
  ${BRAILLE_SOURCE_ROOT}/jni/brailleWrapper.cpp
  ${BRAILLE_SOURCE_ROOT}/jni/libbraille.cpp
)
# Where its headers are found.
set(BRAILLE_LIBRARY_INCLUDE_DIRS
  ${BRAILLE_SOURCE_ROOT}
  ${BRAILLE_SOURCE_ROOT}/jni
  ${BRAILLE_SOURCE_ROOT}/wrapper
  ${BRAILLE_SOURCE_ROOT}/engine/utils
  ${BRAILLE_SOURCE_ROOT}/engine/hb
  ${BRAILLE_SOURCE_ROOT}/engine/rhb)
