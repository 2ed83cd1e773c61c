#pragma once

#include "QVXCollectionOf.h"
#include "QVXInterpDoctor.h"

#include <cstdint>

// The interpreting doctors; the load takes those of one doctor type, or
// every doctor when the filter is AllTypes.
class QVXInterpDoctorsCollection : public QVXCollectionOf<QVXInterpDoctor>
{
public:
    static constexpr int32_t AllTypes = 3;

    QVXInterpDoctorsCollection() : QVXCollectionOf("interp doctor") {}

    // A byte value.
    int32_t GetDoctorType() const { return m_doctorType; }
    void SetDoctorType(int32_t doctorType) { m_doctorType = doctorType; }

private:
    int32_t m_doctorType = AllTypes;
};
