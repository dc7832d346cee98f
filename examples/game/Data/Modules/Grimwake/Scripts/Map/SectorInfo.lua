-- Sample sector information.
SectorInfo = {}
