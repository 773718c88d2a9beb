Attribute VB_Name = "modA"
Option Explicit

Public Sub Main()
End Sub
