/*
 * Hands the stored pictures and AM/PM texts to the shared picture formatter; nothing else
 * influences the result.
 */
#include "QVXFixedLocale.h"

std::string QVXFixedLocale::FormatDate(const std::tm& value) const
{
    return QVXFormatWithPicture(value, m_settings.shortDatePicture, m_settings.am, m_settings.pm);
}

std::string QVXFixedLocale::FormatTime(const std::tm& value) const
{
    return QVXFormatWithPicture(value, m_settings.timePicture, m_settings.am, m_settings.pm);
}
