/*
 * Keeps a list of consult statements together with the doctor number and consult type it belongs
 * to. The setters only store these two values and leave the items alone; Clear is not overridden
 * here, so clearing keeps both.
 */
#pragma once

#include "QVXCollectionOf.h"
#include "QVXConsultStatement.h"

#include <cstdint>
#include <string>

// The numbered consult statements of one interpreting doctor for one
// consult type (0 or 1).
class QVXConsultStatementCollection : public QVXCollectionOf<QVXConsultStatement>
{
public:
    QVXConsultStatementCollection() : QVXCollectionOf("consult statement") {}

    const std::string& GetDoctorIDNum() const { return m_doctorIDNum; }
    void SetDoctorIDNum(const std::string& doctorIDNum) { m_doctorIDNum = doctorIDNum; }
    int32_t GetConsultType() const { return m_consultType; }
    void SetConsultType(int32_t consultType) { m_consultType = consultType; }

private:
    std::string m_doctorIDNum;
    int32_t m_consultType = 0;
};
