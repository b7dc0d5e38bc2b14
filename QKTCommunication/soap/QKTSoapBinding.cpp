// The serializers of the PDM service binding together with its namespace table, in one
// object. soapcpp2 writes the table as a definition to be compiled exactly once; the gSOAP
// runtime refers to it by its global name, and a linker does not take an archive member
// for a shared library's reference, so the table rides in the object every user of the
// binding needs anyway.
#include "soapC.cpp"
#include "VantrellService.nsmap"
