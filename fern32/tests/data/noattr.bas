Option Explicit
Dim A As Long
Sub One()
End Sub
