// The DOM of the host on libxml2.
