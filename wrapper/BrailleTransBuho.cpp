#include "BrailleTransBuho.h"

CBrailleTransBuho::CBrailleTransBuho()
    : m_nIdx(0),
      m_nDataType(BRLTYPE),
      m_nDisplayGradeofBrl(1),
      m_bSingleQuot(false),
      m_bDoubleQuot(false),
      m_bLinkDisplay(false) {}

CBrailleTransBuho::~CBrailleTransBuho() = default;
