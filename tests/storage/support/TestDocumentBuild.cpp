// The storage tests save and load the registry of the document model's test document; its
// definition is compiled here too, as the storage test programs do not link the model's test
// support.
#include "dawn/support/TestDocument.cpp"
