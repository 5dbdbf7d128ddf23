// What only our stand-in offers: injected failures and counters that tests read to prove that
// callers pair their calls. Not part of the SketchUp API.
#pragma once

#include "SketchUpAPI/geometry.h"

#ifdef __cplusplus
extern "C" {
#endif

// Makes every later call of the named API function (e.g. "SUModelGetEntities") fail with the
// result, whatever its arguments, until SUStandInClearFailures. Failures of single objects are
// written into the model file instead (the "fail" member, see the README).
void SUStandInFailCall(const char* function_name, SUResult result);
void SUStandInClearFailures(void);

// SUInitialize calls not yet matched by SUTerminate.
int SUStandInInitializeCount(void);
// Models, strings, typed values, texture writers, UV helpers and openings not yet released.
size_t SUStandInLiveObjectCount(void);

// The name of a result ("SU_ERROR_NO_DATA"), or "unknown".
const char* SUStandInResultName(SUResult result);

#ifdef __cplusplus
}
#endif
