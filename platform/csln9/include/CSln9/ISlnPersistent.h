#pragma once

#include "CSln9/SlnTypes.h"

namespace QuorinXML {
class XIXMLElement;
}

// The persistent record of a scene object: its identifier, its name, and its XML form. Saving
// writes the object into a child element of the given element named after the object's kind
// ("Property" for a material, "Object", "ObjectInstance", "Component", "Heliodon", ...), found by
// that name or added; loading reads the object back from the first child of that name. The flags
// are accepted and have no effect here.
class ISlnPersistent {
public:
    virtual bool saveToXML(QuorinXML::XIXMLElement* element, int flags) = 0;
    // False (the object keeps what it had) when the element has no such child or it is damaged.
    virtual bool loadFromXML(QuorinXML::XIXMLElement* element, int flags) = 0;
    [[nodiscard]] virtual CSlnUUID getId() const = 0;
    virtual void setId(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual const char* getName() const = 0;
    virtual void setName(const char* name) = 0;

protected:
    ~ISlnPersistent() = default;
};

// An item of the scene's lists; its record holds its identifier and name.
class ISlnEntry {
public:
    [[nodiscard]] virtual ISlnPersistent* getInfo() = 0;

protected:
    ~ISlnEntry() = default;
};
