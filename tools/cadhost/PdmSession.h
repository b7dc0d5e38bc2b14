// cadhost --pdm-session SCHEMA_FILE USER: a PDM session driven through the communication
// component, as the login command will drive it: login, session information, one query,
// logout. The password is read from standard input.
#ifndef PdmSession_h
#define PdmSession_h

int RunPdmSession(const char* iSchemaFile, const char* iUser);

#endif
