; The first assembler file opens the routine's condition.
.ifdef USE_BLINK
blink:
  ldi r16, level
