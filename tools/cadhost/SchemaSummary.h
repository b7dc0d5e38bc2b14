// cadhost --schema FILE: loads a configuration schema file through the add-in's own loading
// and prints what each schema defines, or the user message of the failure.
#ifndef SchemaSummary_h
#define SchemaSummary_h

// Returns 0 when the file loads, 1 when it does not.
int PrintSchemaSummary(const char* iSchemaFile);

#endif
