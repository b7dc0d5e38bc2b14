/* The baseline of the process-start benchmark: a statically linked program that does nothing. */
int main(void) { return 0; }
