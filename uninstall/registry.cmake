# targets of the registry block
