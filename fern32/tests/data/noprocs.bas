Attribute VB_Name = "NoProcs"
Option Explicit
Public Const Answer = 42
' last line without its line end