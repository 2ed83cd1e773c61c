#pragma once

#include "QVXDateTimeValue.h"

#include <cstdint>
#include <string>

// Splits one line of text into tokens: blank-separated, or quoted with ',
// " or the byte 0xFE (no escapes), and reads numbers, dates and times from
// the current token.
class QVXLine
{
public:
    QVXLine() = default;

    void SetLine(const std::string& text);
    void SkipBlanks();
    void NextToken();
    void NextToken(char delimiter);
    void GetToken(std::string& out);
    void GetToken(std::string& out, char delimiter);
    bool IsTokenEmpty() const;
    std::string GetLineText() const;
    void GetRemainder(std::string& out);

    void GetTokenInt(int& out);
    void GetTokenLong(int32_t& out);
    void GetTokenLongInt(int32_t& out);
    void GetTokenShort(int16_t& out);
    void GetTokenDouble(double& out);

    void GetTokenField(std::string& out);
    int GetDateFieldValue();
    int GetTimeFieldValue();
    void ReadDate(DATE_TIME& value, int order);
    void ReadTime(DATE_TIME& value);

    int GetTokenCount() const { return m_tokenCount; }
    const std::string& GetCurrentToken() const { return m_token; }

private:
    // Moves the characters up to the delimiter into the token and counts it.
    void TakeTokenUpToDelimiter();

    char m_delimiter = ' ';
    int m_readPosition = 0;
    int m_fieldCursor = 0;
    int m_tokenCount = 0;
    std::string m_line;
    std::string m_token;
};
