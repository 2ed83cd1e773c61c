#include "QVXTypedDate.h"

#include "QVXDateTime.h"

namespace
{
// The date reader's century for a year of one or two digits.
constexpr int SHORT_YEAR_CENTURY = 1900;

// Whether the date (the text up to its first blank) was typed with a short
// year: none of its runs of digits is longer than two.
bool HasShortYear(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    int run = 0;
    for (size_t index = start; index < text.size() && text[index] != ' '; ++index)
    {
        run = text[index] >= '0' && text[index] <= '9' ? run + 1 : 0;
        if (run > 2)
            return false;
    }
    return true;
}
} // namespace

QVXOleDateTime QVXReadTypedDate(const std::string& text, int (*fullYear)(int twoDigits))
{
    QVXDateTime reader;
    reader.Initialize();
    bool valid = false;
    reader.ParseDateTime(text, valid);
    DATE_TIME fields;
    reader.GetDateTime(fields);
    if (fullYear != nullptr && HasShortYear(text) && fields.year >= SHORT_YEAR_CENTURY &&
        fields.year < SHORT_YEAR_CENTURY + 100)
    {
        fields.year = static_cast<int16_t>(fullYear(fields.year - SHORT_YEAR_CENTURY));
        reader.SetDateTime(fields, valid);
    }
    QVXOleDateTime date;
    if (valid)
        reader.ToOleDateTime(date);
    return date;
}
