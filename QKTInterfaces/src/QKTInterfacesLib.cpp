// The interfaces library: declarations in PublicInterfaces, identifiers and registration here.
