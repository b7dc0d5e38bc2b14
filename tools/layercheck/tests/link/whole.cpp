// The same library with the function defined.
int QktPlantedMissing() { return 41; }
int QktPlantedUse() { return QktPlantedMissing() + 1; }
