# targets of the flow block
