#pragma once

// The whole public surface of the world module.

#include "ART/Factory.h"
#include "ART/GICaches.h"
#include "ART/IAssetManager.h"
#include "ART/IAtlas.h"
#include "ART/IGeometry.h"
#include "ART/ILight.h"
#include "ART/IMaterial.h"
#include "ART/IObserver.h"
#include "ART/IOptions.h"
#include "ART/IPlanet.h"
#include "ART/IWorld.h"
#include "ART/Types.h"
