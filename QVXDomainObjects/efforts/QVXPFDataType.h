#pragma once

#include <cstdint>

// The form of a pulmonary-function variable that the visit answers. Pre is
// the first kind-2 result effort of the test, Post the first kind-3 one and
// Chlg the first kind-4 one; Pred and SD are the predicted and SD rows.
enum PF_DATA_TYPE : int32_t
{
    PF_DATA_TYPE_Pred = 10101,
    PF_DATA_TYPE_Pre = 10102,
    PF_DATA_TYPE_PrePctPred = 10103,
    PF_DATA_TYPE_Chlg = 10104,
    PF_DATA_TYPE_ChlgPctPred = 10105,
    PF_DATA_TYPE_ChlgPctChange = 10106,
    PF_DATA_TYPE_Post = 10107,
    PF_DATA_TYPE_PostPctPred = 10108,
    PF_DATA_TYPE_PostPctChange = 10109,
    PF_DATA_TYPE_SD = 10110,
    PF_DATA_TYPE_LLN = 10111,
    PF_DATA_TYPE_ULN = 10112,
    PF_DATA_TYPE_ZScore = 10113,
    PF_DATA_TYPE_PreVariability = 10114,
    PF_DATA_TYPE_PostVariability = 10115,
    PF_DATA_TYPE_PreStageMin = 10116,
    PF_DATA_TYPE_PreStageMax = 10117,
    PF_DATA_TYPE_PostStageMin = 10118,
    PF_DATA_TYPE_PostStageMax = 10119,
    PF_DATA_TYPE_ChlgStageMin = 10120,
    PF_DATA_TYPE_ChlgStageMax = 10121,
};
