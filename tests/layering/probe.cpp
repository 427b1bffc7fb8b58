// Includes the one header named by the build, to show whether the linked library can reach it.
#include STN_PROBE_HEADER
