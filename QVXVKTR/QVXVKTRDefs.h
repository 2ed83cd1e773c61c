#pragma once

#include <cstdint>
#include <string>

// The ids that name the hardware layer's things, and their display and key
// texts. The channel names also head log columns, calibration messages,
// settings entries and exported traces, so every program shares this table.
// The enumerators carry a prefix because several channel names (TLC, VE, HR)
// are pulmonary-function variable names too.

// A signal channel. 0 names no channel; 0x4000 | n is raw input n of an
// instrument.
enum CHANNEL_ID : int32_t
{
    CHAN_None = 0,
    CHAN_Time = 1,
    CHAN_Volume = 2,
    CHAN_Flow = 3,
    CHAN_TotExpVolume = 4,
    CHAN_MouthPr = 5,
    CHAN_BoxPr = 6,
    CHAN_N2Pct = 7,
    CHAN_V = 8,
    CHAN_TLC = 9,
    CHAN_InsTime = 10,
    CHAN_TotTime = 11,
    CHAN_ExpVolume = 12,
    CHAN_RR = 13,
    CHAN_VE = 14,
    CHAN_VCO2 = 15,
    CHAN_FETCO2 = 16,
    CHAN_FICO2 = 17,
    CHAN_VO2 = 18,
    CHAN_FETO2 = 19,
    CHAN_FIO2 = 20,
    CHAN_HR = 21,
    CHAN_SAO2Cath = 22,
    CHAN_SVO2Cath = 23,
    CHAN_Watts = 24,
    CHAN_RPM = 25,
    CHAN_SpeedKPH = 26,
    CHAN_Grade = 27,
    CHAN_DiaBPKPa = 28,
    CHAN_SysBPKPa = 29,
    CHAN_STElevV5 = 30,
    CHAN_STSlopeV5 = 31,
    CHAN_SWatts = 32,
    CHAN_SPO2Pct = 33,
    CHAN_FlowV = 34,
    CHAN_CO2V = 35,
    CHAN_O2V = 36,
    CHAN_N2V = 37,
    CHAN_GCV = 38,
    CHAN_HRV = 39,
    CHAN_SpeedV = 40,
    CHAN_ElevV = 41,
    CHAN_WattsV = 42,
    CHAN_RPMV = 43,
    CHAN_MouthPrV = 44,
    CHAN_BoxPrV = 45,
    CHAN_MIPMEPV = 46,
    CHAN_SysBPV = 47,
    CHAN_DiaBPV = 48,
    CHAN_SPO2V = 49,
    CHAN_LoFlowV = 50,
    CHAN_HiFlowV = 51,
    CHAN_AbStrapV = 52,
    CHAN_ChestStrapV = 53,
    CHAN_TempV = 54,
    CHAN_BaroPrV = 55,
    CHAN_HumidityV = 56,
    CHAN_VertLStrapV = 57,
    CHAN_BatteryV = 58,
    CHAN_O2PrPctCorr = 59,
    CHAN_CO2PrPctCorr = 60,
    CHAN_CalO2 = 61,
    CHAN_CalCO2 = 62,
    CHAN_STFCorFlow = 63,
    CHAN_DelSTFCorFlow = 64,
    CHAN_HRTTL = 65,
    CHAN_O2Pct = 66,
    CHAN_CO2Pct = 67,
    CHAN_InsVolume = 68,
    CHAN_BrState = 69,
    CHAN_DelMouthPr = 70,
    CHAN_MaxExpMouth = 71,
    CHAN_MaxInsMouth = 72,
    CHAN_MaxInsFlow = 73,
    CHAN_SimH2OPct = 74,
    CHAN_BreathFreq = 75,
    CHAN_GC = 76,
    CHAN_STElev0 = 77,
    CHAN_STElev20 = 78,
    CHAN_STElev40 = 79,
    CHAN_STElev60 = 80,
    CHAN_STElev80 = 81,
    CHAN_STElevDyn = 82,
    CHAN_MaxExpFlow = 83,
    CHAN_BoxPrZeroV = 84,
    CHAN_MouthPrZeroV = 85,
    CHAN_MIPMEPZeroV = 86,
    CHAN_WetO2Pct = 87,
    CHAN_WetCO2Pct = 88,
    CHAN_VESTPD = 89,
    CHAN_FECO2Pct = 90,
    CHAN_FEO2Pct = 91,
    CHAN_VCO2MLMIN = 92,
    CHAN_VO2MLMIN = 93,
    CHAN_VTSTPD = 94,
    CHAN_CO2CBCorr = 96,
    CHAN_CO2CBV = 97,
    CHAN_LoFlowZeroV = 98,
    CHAN_HiFlowZeroV = 99,
    CHAN_SimCO2Pct = 100,
    CHAN_MIPMEP = 101,
    CHAN_LoSqrtFlow = 102,
    CHAN_HiFlowGain = 103,
    CHAN_RestWorkRec = 104,
    CHAN_EsoPr = 105,
    CHAN_PredTLCPct = 106,
    CHAN_DelFlow = 107,
    CHAN_DelVolume = 108,
    CHAN_HiSqrtFlow = 109,
    CHAN_DelFlowDDCPct = 110,
    CHAN_ARPct = 111,
    CHAN_CO2Flow = 112,
    CHAN_O2Flow = 113,
    CHAN_DelDDCFlow = 114,
    CHAN_N2DDCFlow = 115,
    CHAN_VEN2DDC = 116,
    CHAN_FETN2 = 117,
    CHAN_DelDDCVolume = 118,
    CHAN_DelDDCExpVol = 119,
    CHAN_N2DDCInsVol = 120,
    CHAN_VICO2 = 121,
    CHAN_VIO2 = 122,
    CHAN_TempDegC = 123,
    CHAN_BarommHg = 124,
    CHAN_Humidity = 125,
    CHAN_FEAN2 = 126,
    CHAN_AvgInsFlowV = 127,
    CHAN_AvgExpFlowV = 128,
    CHAN_AvgInsLoFloV = 129,
    CHAN_AvgExpLoFloV = 130,
    CHAN_AvgInsHiFloV = 131,
    CHAN_AvgExpHiFloV = 132,
    CHAN_VolUncorr = 133,
    CHAN_ExpVolUncorr = 134,
    CHAN_InsVolUncorr = 135,
    CHAN_VDanCO2 = 136,
    CHAN_VDanO2 = 137,
    CHAN_SpeedMPH = 138,
    CHAN_DiaBPmmHg = 139,
    CHAN_SysBPmmHg = 140,
    CHAN_O2CellPr = 150,
    CHAN_CO2CellPr = 151,
    CHAN_O2V2 = 194,
    CHAN_O2V3 = 195,
    CHAN_O2V4 = 196,
    CHAN_O2V5 = 197,
    CHAN_O2V6 = 198,
    CHAN_O2V7 = 199,
    CHAN_O2V8 = 200,
    CHAN_LoFlow2V = 201,
    CHAN_LoFlow3V = 202,
    CHAN_LoFlow4V = 203,
    CHAN_LoFlow5V = 204,
    CHAN_LoFlow6V = 205,
    CHAN_LoFlow7V = 206,
    CHAN_LoFlow8V = 207,
    CHAN_LoFlow2ZeroV = 208,
    CHAN_LoFlow3ZeroV = 209,
    CHAN_LoFlow4ZeroV = 210,
    CHAN_LoFlow5ZeroV = 211,
    CHAN_LoFlow6ZeroV = 212,
    CHAN_LoFlow7ZeroV = 213,
    CHAN_LoFlow8ZeroV = 214,
    CHAN_Flow2V = 222,
    CHAN_Flow3V = 223,
    CHAN_Flow4V = 224,
    CHAN_Flow5V = 225,
    CHAN_Flow6V = 226,
    CHAN_Flow7V = 227,
    CHAN_Flow8V = 228,
    CHAN_Flow2 = 229,
    CHAN_Flow3 = 230,
    CHAN_Flow4 = 231,
    CHAN_Flow5 = 232,
    CHAN_Flow6 = 233,
    CHAN_Flow7 = 234,
    CHAN_Flow8 = 235,
    CHAN_Volume2 = 236,
    CHAN_Volume3 = 237,
    CHAN_Volume4 = 238,
    CHAN_Volume5 = 239,
    CHAN_Volume6 = 240,
    CHAN_Volume7 = 241,
    CHAN_Volume8 = 242,
};

// An on/off output of an instrument (valve, pump, power line).
enum IO_SWITCH_ID : int32_t
{
    IOSW_DLCOGasSelect = 0,
    IOSW_O2GasSelect = 1,
    IOSW_FlushGasSolenoid = 2,
    IOSW_CPXCalGas = 3,
    IOSW_CPXRefGas = 4,
    IOSW_PatValveProx = 5,
    IOSW_PatValveDist = 6,
    IOSW_PatValveDLCO = 7,
    IOSW_GCVacuum = 8,
    IOSW_GCSample = 9,
    IOSW_GC500CCPort = 10,
    IOSW_N2Vacuum = 11,
    IOSW_BoxCalPump = 12,
    IOSW_BoxCloseVent = 13,
    IOSW_BoxRoomRef = 14,
    IOSW_Deadweight = 15,
    IOSW_HeGasSolenoid = 16,
    IOSW_ComplianceSolenoid = 17,
    IOSW_O2ZeroSolenoid = 18,
    IOSW_GXVacuum = 19,
    IOSW_FlowBoardZero = 20,
    IOSW_NoFlowSolenoids = 21,
    IOSW_ZeroFlow = 22,
    IOSW_O2Heater = 23,
    IOSW_PatValvePump = 24,
    IOSW_CPXSpanGas = 25,
    IOSW_GXLoSmpFlow = 26,
    IOSW_MainDevPwr = 27,
    IOSW_FlowTransPwr = 28,
    IOSW_CPXAir = 29,
    IOSW_CPXElevCO2 = 30,
    IOSW_GXAutoCal = 31,
    IOSW_OscRSignal = 32,
    IOSW_SaveCal = 33,
    IOSW_TMillBelt = 34,
    IOSW_PressBoardZero = 35,
    IOSW_NoPressure = 36,
    IOSW_GCVacSelect = 37,
    IOSW_FlowFlush = 38,
    IOSW_MeasBP = 39,
};

// An analog output (DAC); 0x8000 | n is raw output n.
enum OUTPUT_CHANNEL_ID : int32_t
{
    DAC_BikesWatts = 0,
    DAC_TMillSpeed = 1,
    DAC_TMillGrade = 2,
    DAC_LoFlowOffsetV = 3,
    DAC_HiFlowOffsetV = 4,
    DAC_CO2BulbDimV = 5,
    DAC_NeonGainV = 6,
    DAC_OscRSignalPct = 7,
};

// Instrument model number: 1 to 65 in use, 1 to 255 accepted.
enum HARDWARE_TYPE : int32_t
{
    HARDWARE_TYPE_None = 0,
};

// Where an instrument is connected: 0 USB, n the serial port COMn.
enum HARDWARE_COM_PORT : int32_t
{
    HARDWARE_COM_PORT_USB = 0,
};

// Raw ids: CHANNEL_ID 0x4000 | n names raw input n; IO_SWITCH_ID and
// OUTPUT_CHANNEL_ID 0x8000 | n name raw output n.
constexpr int32_t RAW_INPUT_CHANNEL_FLAG = 0x4000;
constexpr int32_t RAW_OUTPUT_FLAG = 0x8000;

// "InChan%.2d" for a raw input, "Chan%d" for an id without a name.
std::string GetChannelName(CHANNEL_ID id);
// "IOSwitch%d" for an id without a name.
std::string GetSwitchName(IO_SWITCH_ID id);
// "OutChan%.2d" for a raw output, "DAC%d" for any other id without a name.
std::string GetOutputName(OUTPUT_CHANNEL_ID id);

// The base type of an alias; with family also the family's base type.
HARDWARE_TYPE NormalizeHwType(HARDWARE_TYPE type, bool family);
// Display name of the normalized type: the family's name or the model's.
// Empty for 0, "???" for a type without a name.
std::string GetHwTypeName(HARDWARE_TYPE type, bool family);
// The unit serial numbers a type stands for; empty when it tells none.
// Type 5 differs between serial units (serial true) and USB units.
std::string GetSerialNumberRange(HARDWARE_TYPE type, bool serial);
// "USB" or "COM%d".
std::string GetComPortName(HARDWARE_COM_PORT port);
bool IsValidHwType(HARDWARE_TYPE type);
