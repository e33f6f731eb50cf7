; The second one ends it.
  inc r16
  ret
.endif
