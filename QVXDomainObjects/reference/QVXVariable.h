#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <limits>
#include <string>

// The definition of one measured or calculated quantity (a row of
// ParamsDef): its id, where its value is stored, its names, units, display
// precision and ranges. The class also owns the unit handling of the whole
// program: the display-unit settings, the units text of a variable and the
// conversion of its values between unit systems, chosen by the variable id.
//
// Unit systems: 0 conventional and 1 SI, 2 Celsius and 3 Fahrenheit,
// 4 kilometres per hour and 5 miles per hour. Values are stored in 1, 2 and 4.
class QVXVariable : public QVXDomainObject
{
public:
    // "No value": conversions pass it through, and answer it when a
    // conversion is not defined.
    static constexpr double NoValue = std::numeric_limits<double>::max();

    static constexpr int32_t Conventional = 0;
    static constexpr int32_t SI = 1;
    static constexpr int32_t Celsius = 2;
    static constexpr int32_t Fahrenheit = 3;
    static constexpr int32_t KilometresPerHour = 4;
    static constexpr int32_t MilesPerHour = 5;

    static constexpr int32_t TemperatureVariableId = 164;
    static constexpr int32_t SpeedVariableId = 1072;

    QVXVariable();
    // Both copy the record flags and every member.
    QVXVariable(const QVXVariable& other) = default;
    QVXVariable& operator=(const QVXVariable& other) = default;
    ~QVXVariable() override = default;

    // Empty texts, every number and flag 0, the variable id -1.
    void Clear() override;

    // The display settings of the whole process; the application sets them
    // at start-up and whenever the user changes units.
    static void SetDisplayUnits(int unitSystem, int speedSystem, int temperatureSystem);
    // Factor from conventional to SI units for the id; 1.0 when the id has
    // no conversion.
    static double GetSIConversionFactor(int variableId);

    // Units text of this variable in the display settings.
    std::string GetUnitsText() const;
    // The value converted between two unit systems by this variable's id;
    // NoValue when the conversion is not defined.
    double ConvertUnits(double value, int fromSystem, int toSystem) const;
    // From the display system into the stored one, and back.
    double FromDisplayUnits(double value) const;
    double ToDisplayUnits(double value) const;

    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& userName) { m_userName = userName; }
    const std::string& GetFieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& fieldName) { m_fieldName = fieldName; }
    const std::string& GetTableName() const { return m_tableName; }
    void SetTableName(const std::string& tableName) { m_tableName = tableName; }
    const std::string& GetSIUnit() const { return m_SIUnit; }
    void SetSIUnit(const std::string& SIUnit) { m_SIUnit = SIUnit; }
    const std::string& GetUnit() const { return m_unit; }
    void SetUnit(const std::string& unit) { m_unit = unit; }
    const std::string& GetFixedPred() const { return m_fixedPred; }
    void SetFixedPred(const std::string& fixedPred) { m_fixedPred = fixedPred; }
    int32_t GetPDLevel() const { return m_PDLevel; }
    void SetPDLevel(int32_t PDLevel) { m_PDLevel = PDLevel; }
    int32_t GetVariableId() const { return m_variableId; }
    void SetVariableId(int32_t variableId) { m_variableId = variableId; }
    uint8_t GetDecimals() const { return m_decimals; }
    void SetDecimals(uint8_t decimals) { m_decimals = decimals; }
    uint8_t GetGraphDecimals() const { return m_graphDecimals; }
    void SetGraphDecimals(uint8_t graphDecimals) { m_graphDecimals = graphDecimals; }
    // PF_TEST_TYPE that the data store derives from the table name.
    int32_t GetTestType() const { return m_testType; }
    void SetTestType(int32_t testType) { m_testType = testType; }
    double Get95Percent() const { return m_95Percent; }
    void Set95Percent(double value) { m_95Percent = value; }
    // Entry and axis range in conventional units.
    double GetMinimum() const { return m_minimum; }
    void SetMinimum(double minimum) { m_minimum = minimum; }
    double GetMaximum() const { return m_maximum; }
    void SetMaximum(double maximum) { m_maximum = maximum; }
    double GetStep() const { return m_step; }
    void SetStep(double step) { m_step = step; }
    // The same range in SI units.
    double GetSIMinimum() const { return m_SIMinimum; }
    void SetSIMinimum(double SIMinimum) { m_SIMinimum = SIMinimum; }
    double GetSIMaximum() const { return m_SIMaximum; }
    void SetSIMaximum(double SIMaximum) { m_SIMaximum = SIMaximum; }
    double GetAutoScaleMinimum() const { return m_autoScaleMinimum; }
    void SetAutoScaleMinimum(double autoScaleMinimum) { m_autoScaleMinimum = autoScaleMinimum; }
    double GetAutoScaleSIMinimum() const { return m_autoScaleSIMinimum; }
    void SetAutoScaleSIMinimum(double autoScaleSIMinimum) { m_autoScaleSIMinimum = autoScaleSIMinimum; }
    double GetSIStep() const { return m_SIStep; }
    void SetSIStep(double SIStep) { m_SIStep = SIStep; }
    bool GetManEntryAllowed() const { return m_manEntryAllowed; }
    void SetManEntryAllowed(bool manEntryAllowed) { m_manEntryAllowed = manEntryAllowed; }
    bool GetRatio() const { return m_ratio; }
    void SetRatio(bool ratio) { m_ratio = ratio; }
    bool GetCalcPredicteds() const { return m_calcPredicteds; }
    void SetCalcPredicteds(bool calcPredicteds) { m_calcPredicteds = calcPredicteds; }

private:
    std::string m_userName;
    std::string m_fieldName;
    std::string m_tableName;
    std::string m_SIUnit;
    std::string m_unit;
    std::string m_fixedPred;
    int32_t m_PDLevel = 0;
    int32_t m_variableId = -1;
    uint8_t m_decimals = 0;
    uint8_t m_graphDecimals = 0;
    int32_t m_testType = 0;
    double m_95Percent = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_step = 0.0;
    double m_SIMinimum = 0.0;
    double m_SIMaximum = 0.0;
    double m_autoScaleMinimum = 0.0;
    double m_autoScaleSIMinimum = 0.0;
    double m_SIStep = 0.0;
    bool m_manEntryAllowed = false;
    bool m_ratio = false;
    bool m_calcPredicteds = false;
};
