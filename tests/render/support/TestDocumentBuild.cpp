// The render tests use the dawn tests' document; its source is compiled into this folder's
// support so that the two folders stay independent.
#include "dawn/support/TestDocument.cpp"
