#pragma once

// Marks what LibSlnTools exports; everything else stays inside the library.
#define SLN_EXPORT __attribute__((visibility("default")))
