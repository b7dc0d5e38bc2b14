/* Carries only the soname of the base library; see CMakeLists.txt. */
