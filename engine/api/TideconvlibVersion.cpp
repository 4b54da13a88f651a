// The exported interface lands here; until then the library carries only its layers.
