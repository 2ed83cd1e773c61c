#pragma once

#include <cstdint>

// The test of a pulmonary-function effort, efforts collection or variable
// table. Codes without a test name are unused; 13, 15, 17 and 26 name
// variable tables that have no efforts collection.
enum PF_TEST_TYPE : int32_t
{
    PF_TEST_TYPE_None = 0,
    PF_TEST_TYPE_FVC = 1,
    PF_TEST_TYPE_MVV = 2,
    PF_TEST_TYPE_SVC = 3,
    PF_TEST_TYPE_DLCO = 4,
    PF_TEST_TYPE_FRC = 5,
    PF_TEST_TYPE_Blood = 8,
    PF_TEST_TYPE_MIPMEP = 9,
    PF_TEST_TYPE_Static = 10,
    PF_TEST_TYPE_Dynamic = 11,
    PF_TEST_TYPE_SBN2 = 12,
    PF_TEST_TYPE_TransData = 13,
    PF_TEST_TYPE_WorkData = 15,
    PF_TEST_TYPE_Pleth = 16,
    PF_TEST_TYPE_GX = 17,
    PF_TEST_TYPE_ExFVL = 18,
    PF_TEST_TYPE_NICO = 19,
    PF_TEST_TYPE_P100 = 20,
    PF_TEST_TYPE_DeltaCO2 = 21,
    PF_TEST_TYPE_StrapRaw = 22,
    PF_TEST_TYPE_StrapTGV = 23,
    PF_TEST_TYPE_FOT = 25,
    PF_TEST_TYPE_Kinora = 26,
};
