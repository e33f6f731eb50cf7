// Replaced by the catalogue, channels and containers.
