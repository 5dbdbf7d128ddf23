#pragma once

// Reading and writing the attribute values and value lists of the scene format.
#include "CSln9/ISlnObjects.h"
#include "CSln9/ISlnTime.h"
#include "CSln9/SlnTypes.h"
#include "QuorinXML/XMLTree.h"

#include <string>
#include <vector>

namespace csln9 {

using QuorinXML::XIXMLElement;

void putText(XIXMLElement& e, const char* name, const std::string& value);
void putDouble(XIXMLElement& e, const char* name, double value);
void putInt(XIXMLElement& e, const char* name, int64_t value);
void putBool(XIXMLElement& e, const char* name, bool value);
void putPoint(XIXMLElement& e, const char* name, const CSlnPoint& value);
void putColor(XIXMLElement& e, const char* name, const CSlnColor& value);
void putUUID(XIXMLElement& e, const char* name, const CSlnUUID& value);
// "YYYY-MM-DD hh:mm"
void putTime(XIXMLElement& e, const char* name, const ISlnTime& value);

// Readers: a missing attribute gives the fallback; a malformed one throws Quorin::XCException
// naming the element and the attribute.
std::string getText(const XIXMLElement& e, const char* name, const std::string& fallback = {});
double getDouble(const XIXMLElement& e, const char* name, double fallback = 0.0);
int32_t getInt(const XIXMLElement& e, const char* name, int32_t fallback = 0);
uint32_t getUnsigned(const XIXMLElement& e, const char* name, uint32_t fallback = 0);
bool getBool(const XIXMLElement& e, const char* name, bool fallback = false);
CSlnPoint getPoint(const XIXMLElement& e, const char* name, const CSlnPoint& fallback = {});
CSlnColor getColor(const XIXMLElement& e, const char* name, const CSlnColor& fallback = {});
CSlnUUID getUUID(const XIXMLElement& e, const char* name);
void getTime(const XIXMLElement& e, const char* name, ISlnTime& out);

// Value lists written as the text of an element, items separated by spaces.
void putPoints(XIXMLElement& e, const std::vector<CSlnPoint>& values);
void putCorners(XIXMLElement& e, const std::vector<SSlnCorner>& values);
void putUUIDs(XIXMLElement& e, const std::vector<CSlnUUID>& values);
std::vector<CSlnPoint> getPoints(const XIXMLElement& e);
std::vector<SSlnCorner> getCorners(const XIXMLElement& e);
std::vector<CSlnUUID> getUUIDs(const XIXMLElement& e);

// The child of that name, which must be there.
const XIXMLElement& child(const XIXMLElement& e, const char* name);

} // namespace csln9
