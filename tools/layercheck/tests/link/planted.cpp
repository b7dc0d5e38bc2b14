// A library that uses a function nobody defines.
int QktPlantedMissing();
int QktPlantedUse() { return QktPlantedMissing() + 1; }
