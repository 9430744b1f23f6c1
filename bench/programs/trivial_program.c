/* The least a program can do: start and end. The yardstick for a start. */
int main(void) { return 0; }
