// The base library: its modules live in the *.m folders.
